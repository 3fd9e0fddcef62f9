#include "calculation.h"

#include <array>
#include <cmath>

#include "filtration.h"
#include "physicalconstants.h"
#include "resultformat.h"
#include "spectrummodel.h"
#include "textnumber.h"

namespace tavolin {

namespace {

// Texts of the refusals: what is wrong and what to change.
constexpr const char* kAngleRefused =
    "ターゲット角度からスペクトルを計算できません（角度の tan が 0 になるか、数値ではありません）。"
    "ターゲット角度に 0 以外の数値（例: 12）を入力してください。";
constexpr const char* kSpectrumNotFinite =
    "フィルタの厚さかターゲット角度が極端なため、スペクトルが数値の範囲を超えます。"
    "付加フィルタ・固有ろ過を 0 以上に、ターゲット角度を 0° より大きく 90° 以下にしてください。";
constexpr const char* kTargetAbsorbsAll =
    "ターゲット角度が小さすぎるため、ターゲットの自己吸収で光子がまったく出てきません。"
    "ターゲット角度を大きく（例: 12）してください。";
constexpr const char* kNothingTransmitted =
    "フィルタが厚すぎるため、透過する光子がありません。付加フィルタか固有ろ過を薄くしてください。";
constexpr const char* kNoAirAbsorption =
    "Mus2018.dat の空気の質量エネルギー吸収係数がこのスペクトルの範囲ですべて 0 のため、"
    "空気カーマを計算できません。Mus2018.dat の 6 列目を見直してください。";
constexpr const char* kReferenceRefused =
    "出力データの基準濾過での空気カーマが 0 か数値の範囲外のため、濾過補正ができません。"
    "default-output.op の基準濾過（Al, Cu の mm）を見直してください。";
constexpr const char* kScaleRefused =
    "計算結果が数値の範囲を超えるため表示できません。"
    "管電流・時間積（mAs）または実測線量の値を見直してください。";
constexpr const char* kNoAirKerma =
    "このスペクトルでは空気の吸収がなく（照射線量が 0）、線量を換算できません。"
    "Mus2018.dat の空気の質量エネルギー吸収係数を見直してください。";

Refusal Refuse(RefusalReason reason, const char* message) { return Refusal{reason, message}; }

}  // namespace

BoxTexts DefaultBoxTexts()
{
    BoxTexts texts;
    for (const InputField& f : kInputFields)
        texts[Index(f.box)] = std::string(f.defaultText);
    return texts;
}

double SettingValue(const TubeSettings& s, TextBox box)
{
    // An added filter's box, whatever its material: that material's added thickness.
    if (const auto material = FilterMaterialOf(Field(box).filter))
        return ThicknessCm(s.added, *material) / kCmPerMm;
    switch (box) {
    case TextBox::Text1:
        return s.kVp;
    case TextBox::Text2:
        return s.inherent.thicknessCm / kCmPerMm;
    case TextBox::Text3:
    case TextBox::Text4:
        break;  // added filters, above
    case TextBox::Text5:
        return s.angleDeg;
    case TextBox::Text6:
        return s.mAs;
    }
    return 0;
}

std::vector<FilterLayer> UserFiltration(const TubeSettings& settings)
{
    std::vector<FilterLayer> layers{settings.inherent};
    layers.insert(layers.end(), settings.added.begin(), settings.added.end());
    return MergedByMaterial(layers);
}

CorrectedInputs CorrectInputs(const BoxTexts& texts, int rectifierType)
{
    CorrectedInputs in;
    TubeSettings& s = in.settings;
    s.rectifierType = rectifierType;

    s.kVp = TextToNumber(texts[Index(TextBox::Text1)]);
    if (s.kVp > 150) {
        in.corrections.push_back({TextBox::Text1, "最大管電圧は 150 kV です", "150"});
        s.kVp = 150;
    } else if (s.kVp <= 30) {
        in.corrections.push_back({TextBox::Text1, "最小管電圧は 30 kV です", "30"});
        s.kVp = 30;
    }
    s.angleDeg = TextToNumber(texts[Index(TextBox::Text5)]);
    double& inherentCm = s.inherent.thicknessCm;
    inherentCm = TextToNumber(texts[Index(TextBox::Text2)]) * kCmPerMm;
    if (inherentCm < 0.1) {
        in.corrections.push_back({TextBox::Text2, "最小固有濾過は Al 1.0 mm です", "1"});
        inherentCm = 0.1;
    }
    for (const InputField& f : kInputFields)
        if (const auto material = FilterMaterialOf(f.filter))
            s.added.push_back({*material, TextToNumber(texts[Index(f.box)]) * kCmPerMm});
    s.cotA = 1 / std::tan(s.angleDeg * kPi / 180);
    s.mAs = TextToNumber(texts[Index(TextBox::Text6)]);
    return in;
}

std::string MeasuredUnitNames(std::string_view separator)
{
    std::string names;
    for (const MeasuredUnitField& u : kMeasuredUnits)
        names += (names.empty() ? "" : std::string(separator)) + std::string(u.name);
    return names;
}

std::optional<MeasuredUnit> ParseMeasuredUnit(std::string_view name)
{
    for (const MeasuredUnitField& u : kMeasuredUnits)
        if (name == u.name)
            return u.unit;
    return std::nullopt;
}

std::optional<double> MeasuredExposure(std::string_view text, MeasuredUnit unit)
{
    const double v = TextToNumber(text);
    if (!(v > 0) || text.empty())
        return std::nullopt;
    switch (unit) {
    case MeasuredUnit::Roentgen:
        return v * kCoulombPerKgPerRoentgen;
    case MeasuredUnit::GrayAirKerma:
        return v / kAirWOverE;
    case MeasuredUnit::CoulombPerKg:
        break;
    }
    return v;
}

Outcome<FinishedSpectrum> ComputeFinishedSpectrum(const TubeSettings& s, const DataFileSet& tables)
{
    const AttenuationTables& mu = tables.attenuation;
    // A tangent of 0 leaves the cotangent infinite.
    if (!std::isfinite(s.cotA))
        return Refuse(RefusalReason::AngleUndefined, kAngleRefused);

    FinishedSpectrum f;
    Grid& spectrum = f.spectrum;
    const double lastV = AverageTubeEmission(s.kVp, s.cotA, s.rectifierType, mu.MuW, f.phase, spectrum);
    f.phaseLastBin = LastEmissionBin(lastV);
    f.lastBin = LastEmissionBin(s.kVp);

    const int t = ModelledRectifierType(s.rectifierType);
    const std::array<FilterLayer, 2> reference{{{FilterMaterial::Aluminium, tables.output.RefAl[t]},
                                                {FilterMaterial::Copper, tables.output.RefCu[t]}}};
    const std::vector<FilterLayer> user = UserFiltration(s);
    // Whether the target lets any photon out: if not, no filter is to blame for an empty beam.
    bool emitted = false;
    for (int i = 2; i <= f.phaseLastBin; ++i)
        emitted = emitted || spectrum[i] != 0;
    for (int i = 2; i <= f.lastBin; ++i) {
        // Both kerma weights on the energy spectrum, before it becomes a photon spectrum.
        f.kermaRef[i] = mu.MuEnAir[i] * std::exp(-AttenuationExponent(reference, mu, i)) * spectrum[i];
        f.kermaUser[i] = mu.MuEnAir[i] * std::exp(-AttenuationExponent(user, mu, i)) * spectrum[i];
        // Energy per bin into photons per bin: divide by the bin energy, keV.
        spectrum[i] = LayerTransmission(user, mu, i) * spectrum[i] / BinEnergy(i);
    }

    bool finite = true;
    double total = 0;
    for (int i = 1; i <= kBinCount; ++i) {
        finite = finite && std::isfinite(spectrum[i]);
        total = total + spectrum[i];
    }
    if (!finite || !std::isfinite(total))
        return Refuse(RefusalReason::SpectrumNotFinite, kSpectrumNotFinite);
    if (total == 0 && !emitted)
        return Refuse(RefusalReason::TargetAbsorbsAll, kTargetAbsorbsAll);
    if (total == 0)
        return Refuse(RefusalReason::NothingTransmitted, kNothingTransmitted);
    for (int i = 1; i <= kBinCount; ++i)
        spectrum[i] = spectrum[i] / total;

    double sumUser = 0;
    double sumRef = 0;
    for (int i = 2; i <= f.lastBin; ++i) {
        sumUser = sumUser + f.kermaUser[i];
        sumRef = sumRef + f.kermaRef[i];
    }
    f.filterCorrection = sumUser / sumRef;
    for (int i = 2; i <= f.lastBin; ++i) {
        if (spectrum[i] > f.peak)
            f.peak = spectrum[i];
    }

    bool normalisedFinite = std::isfinite(f.peak) && f.peak > 0;
    for (int i = 1; i <= kBinCount; ++i)
        normalisedFinite = normalisedFinite && std::isfinite(spectrum[i]);
    if (!normalisedFinite)
        return Refuse(RefusalReason::SpectrumNotFinite, kSpectrumNotFinite);
    if (sumRef == 0 || !std::isfinite(sumRef) || !std::isfinite(f.filterCorrection)) {
        // Both kerma weights vanish when the air coefficients do: then the attenuation file,
        // not the reference filtration, is what the user has to mend.
        bool airAbsorbs = false;
        for (int i = 2; i <= f.lastBin; ++i)
            airAbsorbs = airAbsorbs || mu.MuEnAir[i] != 0;
        if (airAbsorbs)
            return Refuse(RefusalReason::ReferenceUnusable, kReferenceRefused);
        return Refuse(RefusalReason::NoAirAbsorption, kNoAirAbsorption);
    }
    return f;
}

double OutputTableExposure(const OutputTables& table, double kV, double mAs, int rectifierType,
                           double filterCorrection)
{
    const auto& T = table.OutputTable;
    const int c = ModelledRectifierType(rectifierType) + 1;
    // First row from row 2 on whose voltage is at least kV; the loader guarantees that the
    // last row reaches 150 kV, the highest voltage an input can have after correction.
    int k = 2;
    while (k < 12 && kV > T[1][k])
        k = k + 1;
    const double ratio = (kV - T[1][k - 1]) / (T[1][k] - T[1][k - 1]);
    const double out = T[c][k - 1] + (T[c][k] - T[c][k - 1]) * ratio;
    return mAs * (filterCorrection * out);
}

double ExposureInForce(int exposureSource, double measuredAt1m, const OutputTables& table,
                       const TubeSettings& settings, double filterCorrection)
{
    if (exposureSource != 2)
        return measuredAt1m;
    return OutputTableExposure(table, settings.kVp, settings.mAs, settings.rectifierType, filterCorrection);
}

QuantityRatios SpectrumRatios(const Grid& spectrum, const AttenuationTables& tables)
{
    // Sums for a nominal fluence N; N cancels in every result.
    constexpr double N = 100000000;  // photons/cm^2
    double psi = 0;  // energy fluence, keV/cm^2, then J/cm^2
    double X = 0;    // exposure, C/kg
    double D = 0;    // water absorbed dose, Gy
    for (int i = 1; i <= kBinCount; ++i) {
        const double E = BinEnergy(i);
        const double n = spectrum[i] * N;
        psi = psi + E * n;
        X = X + tables.MuEnAir[i] * E * n * kGrayPerKeVSquareCmPerGram / kAirWOverE;
        D = D + tables.MuEnWater[i] * E * n * kGrayPerKeVSquareCmPerGram;
    }
    psi = kJoulePerKeV * psi;
    return QuantityRatios{X, N / X, psi / X, D / X};
}

Outcome<Quantities> ScaleByExposure(const QuantityRatios& r, double exposureAt1m)
{
    Quantities q;
    q.exposure = exposureAt1m;
    q.airKerma = kAirWOverE * q.exposure;
    q.fluence = r.fluence * q.exposure;
    q.energyFluence = r.energyFluence * q.exposure;
    q.waterDose = r.waterDose * q.exposure;

    const double X = r.exposurePerPhoton;
    if (X == 0 || !std::isfinite(X))
        return Refuse(RefusalReason::NoAirKerma, kNoAirKerma);
    const bool finite = std::isfinite(r.fluence) && std::isfinite(r.energyFluence) &&
                        std::isfinite(r.waterDose) && std::isfinite(q.exposure) &&
                        std::isfinite(q.airKerma) && std::isfinite(q.fluence) &&
                        std::isfinite(q.energyFluence) && std::isfinite(q.waterDose);
    if (!finite)
        return Refuse(RefusalReason::ResultsOutOfRange, kScaleRefused);
    return q;
}

bool OkInputs::AcceptMeasured()
{
    if (measured) {
        if (const auto exposure = MeasuredExposure(*measured, unit)) {
            exposureSource = 1;
            exposureAt1m = *exposure;
            return true;
        }
    }
    exposureSource = 2;
    return false;
}

std::string OkInputs::MeasuredText() const
{
    return measured ? *measured + " " + std::string(MeasuredUnitName(unit)) : std::string();
}

OkInputs OkOutcome::ComputedFrom() const
{
    OkInputs from = inputs;
    from.texts = texts;
    if (Computed())
        from.exposureAt1m = exposureAt1m;
    return from;
}

OkRecord OkOutcome::Record() const { return OkRecord{ComputedFrom(), quantities}; }

OkOutcome ComputeOk(const OkInputs& inputs, const DataFileSet& tables, OkSteps* steps, bool withBeamQuality)
{
    OkSteps none;
    OkSteps& step = steps ? *steps : none;
    OkOutcome r;
    r.inputs = inputs;
    r.texts = inputs.texts;
    r.exposureAt1m = inputs.exposureAt1m;
    CorrectedInputs in = CorrectInputs(inputs.texts, inputs.rectifierType);
    for (const InputCorrection& c : in.corrections) {
        r.warnings.push_back(c.warning);
        r.texts[Index(c.box)] = c.text;
        step.Corrected(c);
    }
    r.corrections = std::move(in.corrections);
    r.settings = in.settings;

    const auto refuse = [&r](const Refusal& refusal) {
        r.warnings.push_back(refusal.message);
        r.refusal = refusal;
        return r;
    };
    Outcome<FinishedSpectrum> spectrum = ComputeFinishedSpectrum(r.settings, tables);
    if (!spectrum)
        return refuse(spectrum.Refused());
    step.SpectrumFinished(spectrum.Value());
    step.Pause();
    // The kV and mAs the output table is read at are those the spectrum was computed for.
    const double exposureAt1m = ExposureInForce(inputs.exposureSource, inputs.exposureAt1m, tables.output,
                                                r.settings, spectrum.Value().filterCorrection);
    const QuantityRatios ratios = SpectrumRatios(spectrum.Value().spectrum, tables.attenuation);
    step.Pause();
    const Outcome<Quantities> q = ScaleByExposure(ratios, exposureAt1m);
    step.Pause();
    if (!q)
        return refuse(q.Refused());
    r.spectrum = std::move(spectrum.Value());
    r.exposureAt1m = exposureAt1m;
    r.quantities = q.Value();
    for (const ResultField& f : kResultFields)
        r.labels[Index(f.label)] = FormatResult(r.quantities.*f.value);
    if (withBeamQuality)
        r.quality = ComputeBeamQuality(r.spectrum.spectrum, tables.attenuation.MuEnAir, tables.attenuation.MuAl);
    return r;
}

std::optional<double> FigureValue(const OkOutcome& r, Figure figure)
{
    if (!r.Computed())
        return std::nullopt;
    const Quantities& q = r.quantities;
    const std::optional<BeamQuality>& b = r.quality;
    switch (figure) {
    case Figure::Exposure: return q.exposure;
    case Figure::AirKerma: return q.airKerma;
    case Figure::WaterDose: return q.waterDose;
    case Figure::Fluence: return q.fluence;
    case Figure::EnergyFluence: return q.energyFluence;
    case Figure::ExposureAt1m: return r.exposureAt1m;
    case Figure::ExposureSource: return r.inputs.exposureSource;
    case Figure::FilterCorrection: return r.spectrum.filterCorrection;
    case Figure::SpectrumPeak: return r.spectrum.peak;
    case Figure::Hvl1: return b ? std::optional(b->hvl1MmAl) : std::nullopt;
    case Figure::Hvl2: return b ? std::optional(b->hvl2MmAl) : std::nullopt;
    case Figure::Homogeneity: return b ? std::optional(b->homogeneity) : std::nullopt;
    case Figure::MeanEnergy: return b ? std::optional(b->meanEnergyKeV) : std::nullopt;
    case Figure::EffectiveEnergy: return b ? b->effectiveEnergyKeV : std::nullopt;
    }
    return std::nullopt;
}

}  // namespace tavolin
