#include <cmath>

#include "module1.h"
#include "spectrummodel.h"
#include "textnumber.h"
#include "window.h"

namespace tavolin {

namespace {

// Texts of the refusals: what is wrong and what to change.
constexpr const char* kAngleRefused =
    "ターゲット角度からスペクトルを計算できません（角度の tan が 0 になるか、数値ではありません）。"
    "ターゲット角度に 0 以外の数値（例: 12）を入力してください。";
constexpr const char* kSpectrumNotFinite =
    "フィルタの厚さかターゲット角度が極端なため、スペクトルが数値の範囲を超えます。"
    "付加フィルタ・固有ろ過を 0 以上に、ターゲット角度を 0° より大きく 90° 以下にしてください。";
constexpr const char* kNothingTransmitted =
    "フィルタが厚すぎるため、透過する光子がありません。付加フィルタか固有ろ過を薄くしてください。";
constexpr const char* kNoAirAbsorption =
    "Mus2018.dat の空気の質量エネルギー吸収係数がこのスペクトルの範囲ですべて 0 のため、"
    "空気カーマを計算できません。Mus2018.dat の 6 列目を見直してください。";
constexpr const char* kReferenceRefused =
    "出力データの基準濾過での空気カーマが 0 か数値の範囲外のため、濾過補正ができません。"
    "default-output.op の基準濾過（Al, Cu の mm）を見直してください。";

}  // namespace

bool Module1::ComputeSpectrum()
{
    // Everything is computed on scratch copies and committed only when the spectrum is
    // usable, so a refused computation leaves the previous one intact.
    Grid spectrum{};
    Grid phase = PhaseSpectrum;
    Grid kermaRef = KermaWeightRef;
    Grid kermaUser = KermaWeightUser;

    double kVp = TextToNumber(form_.Text(TextBox::Text1));
    if (kVp > 150) {
        form_.ShowWarning("最大管電圧は 150 kV です");
        form_.SetText(TextBox::Text1, "150");
        kVp = 150;
    } else if (kVp <= 30) {
        form_.ShowWarning("最小管電圧は 30 kV です");
        form_.SetText(TextBox::Text1, "30");
        kVp = 30;
    }
    const double angle = TextToNumber(form_.Text(TextBox::Text5));
    double inherent = TextToNumber(form_.Text(TextBox::Text2)) * 0.1;  // cm Al
    if (inherent < 0.1) {
        form_.ShowWarning("最小固有濾過は Al 1.0 mm です");
        form_.SetText(TextBox::Text2, "1");
        inherent = 0.1;
    }
    const double addAl = TextToNumber(form_.Text(TextBox::Text3)) * 0.1;  // cm
    const double addCu = TextToNumber(form_.Text(TextBox::Text4)) * 0.1;  // cm

    const double tanA = std::tan(angle * kPi / 180);
    const double cotA = 1 / tanA;
    if (tanA == 0 || !std::isfinite(cotA)) {
        form_.ShowWarning(kAngleRefused);
        BlankResults();
        return false;
    }

    AverageTubeEmission(kVp, cotA, RectifierType, MuW, phase, spectrum);

    // The output table's columns and reference filtrations belong to types 1..3; any other
    // value is modelled as single-phase full-wave, so it takes that type's reference.
    const int t = (RectifierType == 1 || RectifierType == 2) ? RectifierType : 3;
    for (int i = 2; i <= 2 * kVp; ++i) {
        kermaRef[i] = MuEnAir[i] * std::exp(-RefAl[t] * MuAl[i] - RefCu[t] * MuCu[i]) * spectrum[i];
        kermaUser[i] =
            MuEnAir[i] * std::exp(-(inherent + addAl) * MuAl[i] - addCu * MuCu[i]) * spectrum[i];
        // Energy per bin into photons per bin: divide by the bin energy, keV.
        spectrum[i] =
            std::exp(-addCu * MuCu[i]) * std::exp(-(addAl + inherent) * MuAl[i]) * spectrum[i] / (0.5 * i);
    }

    bool finite = true;
    double total = 0;
    for (int i = 1; i <= 300; ++i) {
        finite = finite && std::isfinite(spectrum[i]);
        total = total + spectrum[i];
    }
    if (!finite || !std::isfinite(total)) {
        form_.ShowWarning(kSpectrumNotFinite);
        BlankResults();
        return false;
    }
    if (total == 0) {
        form_.ShowWarning(kNothingTransmitted);
        BlankResults();
        return false;
    }
    for (int i = 1; i <= 300; ++i)
        spectrum[i] = spectrum[i] / total;

    double sumUser = 0;
    double sumRef = 0;
    for (int i = 2; i <= 2 * kVp; ++i) {
        sumUser = sumUser + kermaUser[i];
        sumRef = sumRef + kermaRef[i];
    }
    const double filterCorrection = sumUser / sumRef;
    double peak = 0;
    for (int i = 2; i <= 2 * kVp; ++i) {
        if (spectrum[i] > peak)
            peak = spectrum[i];
    }

    bool normalisedFinite = std::isfinite(peak) && peak > 0;
    for (int i = 1; i <= 300; ++i)
        normalisedFinite = normalisedFinite && std::isfinite(spectrum[i]);
    if (!normalisedFinite) {
        form_.ShowWarning(kSpectrumNotFinite);
        BlankResults();
        return false;
    }
    if (sumRef == 0 || !std::isfinite(sumRef) || !std::isfinite(filterCorrection)) {
        // Both kerma weights vanish when the air coefficients do: then the attenuation file,
        // not the reference filtration, is what the user has to mend.
        bool airAbsorbs = false;
        for (int i = 2; i <= 2 * kVp; ++i)
            airAbsorbs = airAbsorbs || MuEnAir[i] != 0;
        form_.ShowWarning(airAbsorbs ? kReferenceRefused : kNoAirAbsorption);
        BlankResults();
        return false;
    }

    Spectrum = spectrum;
    PhaseSpectrum = phase;
    KermaWeightRef = kermaRef;
    KermaWeightUser = kermaUser;
    FilterCorrection = filterCorrection;
    SpectrumPeak = peak;

    form_.PlotSpectrum(Spectrum, SpectrumPeak);
    return true;
}

}  // namespace tavolin
