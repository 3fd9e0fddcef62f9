#include "module1.h"
#include "window.h"

namespace tavolin {

std::optional<FinishedSpectrum> Module1::SpectrumFor(const TubeSettings& settings)
{
    Outcome<FinishedSpectrum> f = ComputeFinishedSpectrum(settings, Tables);
    if (!f) {
        Refuse(f.Refused());
        return std::nullopt;
    }
    form_.PlotSpectrum(f.Value().spectrum, f.Value().peak);
    return std::move(f.Value());
}

void Module1::CommitSpectrum(const FinishedSpectrum& f)
{
    Spectrum = f.spectrum;
    // The scratch and the weights keep whatever earlier computations left in the bins this
    // one did not reach.
    for (int i = 2; i <= f.phaseLastBin; ++i)
        PhaseSpectrum[i] = f.phase[i];
    for (int i = 2; i <= f.lastBin; ++i) {
        KermaWeightRef[i] = f.kermaRef[i];
        KermaWeightUser[i] = f.kermaUser[i];
    }
    FilterCorrection = f.filterCorrection;
    SpectrumPeak = f.peak;
}

bool Module1::ComputeSpectrum()
{
    const std::optional<FinishedSpectrum> f = SpectrumFor(ReadInputs(form_, RectifierType));
    if (!f)
        return false;
    CommitSpectrum(*f);
    return true;
}

}  // namespace tavolin
