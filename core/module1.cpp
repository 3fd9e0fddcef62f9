/*
 * Moves values between the window and the calculation state: box texts are collected and
 * corrected, a measured exposure goes through the OK rule, and a refusal ends in a warning with
 * blank result labels.
 */
#include "module1.h"

#include "window.h"

namespace tavolin {

Module1::Module1(Window& form) : form_(form) {}

void Module1::AdoptDataFiles(const DataFileSet& files) { Tables = files; }

bool Module1::AcceptMeasuredExposure(std::string_view text, MeasuredUnit unit)
{
    // The dialog's rule is that of an OK's inputs.
    OkInputs in;
    // The current exposure goes in first because it is copied back whatever the answer; otherwise
    // a rejected text could not keep the earlier ExposureAt1m.
    in.exposureAt1m = ExposureAt1m;
    in.measured = std::string(text);
    in.unit = unit;
    const bool accepted = in.AcceptMeasured();
    ExposureSource = in.exposureSource;
    ExposureAt1m = in.exposureAt1m;
    return accepted;
}

void Module1::Refuse(const Refusal& refusal)
{
    form_.ShowWarning(refusal.message.Japanese());
    BlankResults();
}

void Module1::BlankResults()
{
    for (ResultLabel label : {ResultLabel::Label17, ResultLabel::Label18, ResultLabel::Label19,
                              ResultLabel::Label20, ResultLabel::Label21})
        form_.SetResult(label, "");
}

BoxTexts BoxTextsOf(const Window& form)
{
    BoxTexts texts;
    // The cast needs the TextBox values to run from 0 to kTextBoxCount - 1.
    for (std::size_t k = 0; k < kTextBoxCount; ++k)
        texts[k] = form.Text(static_cast<TextBox>(k));
    return texts;
}

TubeSettings ReadInputs(Window& form, int rectifierType)
{
    CorrectedInputs in = CorrectInputs(BoxTextsOf(form), rectifierType);
    for (const InputCorrection& c : in.corrections) {
        form.ShowWarning(c.warning.Japanese());
        form.SetText(c.box, c.text);
    }
    return in.settings;
}

}  // namespace tavolin
