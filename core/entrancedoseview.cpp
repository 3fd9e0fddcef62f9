#include "entrancedoseview.h"

#include <cstdio>

#include "spectrumcsv.h"
#include "textnumber.h"

namespace tavolin {

namespace {

std::optional<double> Entry(const EntranceDoseEntries& entries, std::string_view key)
{
    for (std::size_t k = 0; k < kPatientInputFields.size(); ++k) {
        if (kPatientInputFields[k].key != key)
            continue;
        const std::string& text = entries[k];
        if (text.find_first_not_of(" \t") == std::string::npos)
            return std::nullopt;
        return TextToNumber(text);
    }
    return std::nullopt;
}

}  // namespace

EntranceDoseView ComputeEntranceDoseView(const OkInputs& inputs, const EntranceDoseEntries& entries,
                                         const DataFileSet& tables)
{
    EntranceDoseView view;
    view.conditions = DescribeConditions(inputs);
    const OkOutcome ok = ComputeOk(inputs, tables);
    if (!ok.Computed() || !ok.quality) {
        view.refusal = ok.refusal ? ok.refusal->message.Japanese() : Message(MessageCode::NoHalfValueLayer).Japanese();
        return view;
    }
    PatientGeometry g;
    g.focusSkinCm = Entry(entries, "fsd");
    g.focusDetectorCm = Entry(entries, "fdd");
    g.thicknessCm = Entry(entries, "thickness");
    g.fieldWidthCm = Entry(entries, "field_w").value_or(0);
    g.fieldHeightCm = Entry(entries, "field_h").value_or(0);
    g.fieldAtCm = Entry(entries, "field_at");
    g.measuredHvl1MmAl = Entry(entries, "hvl1");
    const PatientDoseOutcome d = ComputePatientDose(ok.settings.kVp, ok.quantities.airKerma, ok.spectrum.spectrum,
                                                    ok.quality->hvl1MmAl, g, tables.attenuation);
    if (!d.dose) {
        view.refusal = d.refusal->Japanese();
        return view;
    }
    for (const PatientFigure& f : kPatientFigures) {
        char buf[64];
        std::snprintf(buf, sizeof buf, std::string(f.format).c_str(), *d.dose.*f.value);
        std::string value = buf;
        if (f.key == "hvl1_used_mm_al")
            value += d.dose->hvl1Measured ? "（実測）" : "（モデル）";
        view.rows.push_back({std::string(f.key), std::string(f.ja), value, std::string(f.unit)});
    }
    view.warnings = JapaneseTexts(d.dose->warnings);
    return view;
}

}  // namespace tavolin
