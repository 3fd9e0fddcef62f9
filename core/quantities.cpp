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

bool Module1::ComputeQuantities()
{
    // The boxes are read once, before the spectrum. The event passes below exclude user
    // input (Window::DoEvents), so the kV and mAs boxes cannot change before the exposure is
    // taken from the output table.
    const TubeSettings settings = ReadInputs(form_, RectifierType);
    const std::optional<FinishedSpectrum> f = SpectrumFor(settings);
    if (!f)
        return false;
    form_.DoEvents();

    const double exposureAt1m =
        ExposureInForce(ExposureSource, ExposureAt1m, Tables.output, settings, f->filterCorrection);
    const QuantityRatios ratios = SpectrumRatios(f->spectrum, Tables.attenuation);
    form_.DoEvents();
    const Outcome<Quantities> q = ScaleByExposure(ratios, exposureAt1m);
    form_.DoEvents();
    if (!q) {
        Refuse(q.Refused());
        return false;
    }

    CommitSpectrum(*f);
    SpectrumCopy = Spectrum;
    ExposureAt1m = exposureAt1m;
    const Quantities& v = q.Value();
    Fluence = v.fluence;
    EnergyFluence = v.energyFluence;
    AirKerma = v.airKerma;
    Exposure = v.exposure;
    WaterDose = v.waterDose;

    form_.SetResult(ResultLabel::Label17, FormatResult(Fluence));
    form_.SetResult(ResultLabel::Label18, FormatResult(EnergyFluence));
    form_.SetResult(ResultLabel::Label19, FormatResult(AirKerma));
    form_.SetResult(ResultLabel::Label20, FormatResult(Exposure));
    form_.SetResult(ResultLabel::Label21, FormatResult(WaterDose));
    return true;
}

}  // namespace tavolin
