/*
 * Computes the OK again with the dialog's entries laid over its inputs and turns the resulting
 * entrance dose into display rows. The conditions text is made from the inputs before the entries
 * go in. A refusal at either step returns early with its text and no rows.
 */
#include "entrancedoseview.h"

#include "spectrumcsv.h"

namespace tavolin {

EntranceDoseView ComputeEntranceDoseView(const OkInputs& inputs, const EntranceDoseEntries& entries,
                                         const DataFileSet& tables)
{
    EntranceDoseView view;
    view.conditions = DescribeConditions(inputs);
    OkInputs withEntries = inputs;
    // Entry k belongs to kInputFields[kTextBoxCount + k]. Empty entries are written too, so a
    // cleared entry replaces the value the inputs held.
    for (std::size_t k = 0; k < entries.size(); ++k)
        withEntries.texts[Index(kInputFields[kTextBoxCount + k].box)] = entries[k];
    const OkOutcome ok = ComputeOk(withEntries, tables);
    // The dose needs the HVL in quality, so an OK without one is refused too; NoHalfValueLayer is
    // the text when there is no refusal message.
    if (!ok.Computed() || !ok.quality) {
        view.refusal = ok.refusal ? ok.refusal->message.Japanese() : Message(MessageCode::NoHalfValueLayer).Japanese();
        return view;
    }
    // With every entry empty the OK asks for no dose; the dose's own refusal says what is missing.
    const PatientDoseOutcome d =
        ok.entrance ? *ok.entrance
                    : ComputePatientDose(ok.settings.kVp, ok.quantities.airKerma, ok.spectrum.spectrum,
                                         ok.quality->hvl1MmAl, GeometryOf(withEntries.texts), tables.attenuation);
    if (!d.dose) {
        view.refusal = d.refusal->Japanese();
        return view;
    }
    for (const FigureField& f : kFigures) {
        if (f.kind != FigureKind::EntranceDose)
            continue;
        std::string value = FigureText(f, *EntranceFigureValue(*d.dose, f.figure));
        if (f.figure == Figure::Hvl1Used)
            value += d.dose->hvl1Measured ? "（実測）" : "（モデル）";
        view.rows.push_back({std::string(f.key), std::string(f.captionJa), value, std::string(f.unit)});
    }
    view.warnings = JapaneseTexts(d.dose->warnings);
    return view;
}

}  // namespace tavolin
