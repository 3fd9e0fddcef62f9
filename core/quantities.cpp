#include <cmath>

#include "module1.h"
#include "resultformat.h"
#include "textnumber.h"
#include "window.h"

namespace tavolin {

namespace {

constexpr const char* kScaleRefused =
    "計算結果が数値の範囲を超えるため表示できません。"
    "管電流・時間積（mAs）または実測線量の値を見直してください。";
constexpr const char* kNoAirKerma =
    "このスペクトルでは空気の吸収がなく（照射線量が 0）、線量を換算できません。"
    "Mus2018.dat の空気の質量エネルギー吸収係数を見直してください。";

}  // namespace

void Module1::ExposureFromOutputTable()
{
    const double kV = TextToNumber(form_.Text(TextBox::Text1));
    const double mAs = TextToNumber(form_.Text(TextBox::Text6));
    const int c = (RectifierType == 1 || RectifierType == 2 ? RectifierType : 3) + 1;

    // First row from row 2 on whose voltage is at least kV; the loader guarantees that the
    // last row reaches 150 kV, the highest voltage an input can have after correction.
    int k = 2;
    while (k < 12 && kV > OutputTable[1][k])
        k = k + 1;
    const double ratio = (kV - OutputTable[1][k - 1]) / (OutputTable[1][k] - OutputTable[1][k - 1]);
    const double out = OutputTable[c][k - 1] + (OutputTable[c][k] - OutputTable[c][k - 1]) * ratio;
    ExposureAt1m = mAs * (FilterCorrection * out);
}

bool Module1::ComputeQuantities()
{
    // What a refused scaling must leave untouched: the spectrum is computed (and committed)
    // first, and only the final check can find that the results are unusable.
    const Grid spectrum = Spectrum, phase = PhaseSpectrum, copy = SpectrumCopy;
    const Grid kermaRef = KermaWeightRef, kermaUser = KermaWeightUser;
    const double filterCorrection = FilterCorrection, peak = SpectrumPeak;
    const double exposureAt1m = ExposureAt1m;
    const double fluence = Fluence, energyFluence = EnergyFluence, airKerma = AirKerma,
                 exposure = Exposure, waterDose = WaterDose;

    if (!ComputeSpectrum())
        return false;
    form_.DoEvents();

    for (int i = 1; i <= 300; ++i)
        SpectrumCopy[i] = Spectrum[i];
    if (ExposureSource == 2)
        ExposureFromOutputTable();

    // Per-spectrum sums for a nominal fluence N; N cancels in every result.
    constexpr double N = 100000000;  // photons/cm^2
    double psi = 0;  // energy fluence, keV/cm^2, then J/cm^2
    double X = 0;    // exposure, C/kg
    double D = 0;    // water absorbed dose, Gy
    for (int i = 1; i <= 300; ++i) {
        const double E = 0.5 * i;  // keV
        const double n = SpectrumCopy[i] * N;
        psi = psi + E * n;
        // 1.602e-13 turns keV cm^2/g into Gy; 33.97 J/C is W/e of air.
        X = X + MuEnAir[i] * E * n * 1.602e-13 / 33.97;
        D = D + MuEnWater[i] * E * n * 1.602e-13;
    }
    psi = 1.602e-16 * psi;

    const double rPhi = N / X;
    const double rPsi = psi / X;
    const double rD = D / X;
    form_.DoEvents();

    Exposure = ExposureAt1m;
    AirKerma = 33.97 * Exposure;
    Fluence = rPhi * Exposure;
    EnergyFluence = rPsi * Exposure;
    WaterDose = rD * Exposure;
    form_.DoEvents();

    const bool noAir = X == 0 || !std::isfinite(X);
    const bool usable = !noAir && std::isfinite(rPhi) && std::isfinite(rPsi) && std::isfinite(rD) &&
                        std::isfinite(Exposure) && std::isfinite(AirKerma) &&
                        std::isfinite(Fluence) && std::isfinite(EnergyFluence) &&
                        std::isfinite(WaterDose);
    if (!usable) {
        Spectrum = spectrum;
        PhaseSpectrum = phase;
        SpectrumCopy = copy;
        KermaWeightRef = kermaRef;
        KermaWeightUser = kermaUser;
        FilterCorrection = filterCorrection;
        SpectrumPeak = peak;
        ExposureAt1m = exposureAt1m;
        Fluence = fluence;
        EnergyFluence = energyFluence;
        AirKerma = airKerma;
        Exposure = exposure;
        WaterDose = waterDose;
        form_.ShowWarning(noAir ? kNoAirKerma : kScaleRefused);
        BlankResults();
        return false;
    }

    form_.SetResult(ResultLabel::Label17, FormatResult(Fluence));
    form_.SetResult(ResultLabel::Label18, FormatResult(EnergyFluence));
    form_.SetResult(ResultLabel::Label19, FormatResult(AirKerma));
    form_.SetResult(ResultLabel::Label20, FormatResult(Exposure));
    form_.SetResult(ResultLabel::Label21, FormatResult(WaterDose));
    return true;
}

}  // namespace tavolin
