#include "module1.h"
#include "resultformat.h"
#include "textnumber.h"
#include "window.h"

namespace tavolin {

void Module1::ExposureFromOutputTable()
{
    // Called on its own, the boxes are taken as they stand; within an OK the voltage has
    // already been corrected.
    const double kV = TextToNumber(form_.Text(TextBox::Text1));
    const double mAs = TextToNumber(form_.Text(TextBox::Text6));
    ExposureAt1m = OutputTableExposure(Tables.output, kV, mAs, RectifierType, FilterCorrection);
}

namespace {

// The window's view of an OK as it runs: each correction shown as a warning and its box
// rewritten, the spectrum plotted, and an event pass between the steps.
class WindowSteps : public OkSteps {
public:
    explicit WindowSteps(Window& form) : form_(form) {}
    void Corrected(const InputCorrection& c) override
    {
        form_.ShowWarning(c.warning.Japanese());
        form_.SetText(c.box, c.text);
    }
    void SpectrumFinished(const FinishedSpectrum& f) override { form_.PlotSpectrum(f.spectrum, f.peak); }
    // The event passes exclude user input (Window::DoEvents), so the boxes cannot change
    // while the OK runs.
    void Pause() override { form_.DoEvents(); }

private:
    Window& form_;
};

}  // namespace

bool Module1::ComputeQuantities()
{
    OkInputs in;
    in.texts = BoxTextsOf(form_);
    in.rectifierType = RectifierType;
    in.exposureSource = ExposureSource;
    in.exposureAt1m = ExposureAt1m;
    WindowSteps steps(form_);
    const OkOutcome r = ComputeOk(in, Tables, &steps);
    if (!r.Computed()) {
        Refuse(*r.refusal);
        return false;
    }

    CommitSpectrum(r.spectrum);
    SpectrumCopy = Spectrum;
    ExposureAt1m = r.exposureAt1m;
    Fluence = r.quantities.fluence;
    EnergyFluence = r.quantities.energyFluence;
    AirKerma = r.quantities.airKerma;
    Exposure = r.quantities.exposure;
    WaterDose = r.quantities.waterDose;
    for (ResultLabel label : {ResultLabel::Label17, ResultLabel::Label18, ResultLabel::Label19,
                              ResultLabel::Label20, ResultLabel::Label21})
        form_.SetResult(label, r.labels[Index(label)]);
    return true;
}

}  // namespace tavolin
