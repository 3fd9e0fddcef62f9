#include "calculation.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "filtration.h"
#include "physicalconstants.h"
#include "resultformat.h"
#include "spectrummodel.h"
#include "textnumber.h"

namespace tavolin {

namespace {

Refusal Refuse(RefusalReason reason, MessageCode code, std::vector<MessageArg> args = {})
{
    return Refusal{reason, Message(code, std::move(args))};
}

// A number as a message quotes it: at most 12 significant digits, so that a thickness typed as
// -3 mm and held as -0.3 cm is said as -3 again.
std::string MessageNumber(double v)
{
    if (!std::isfinite(v))
        return FormatShortest(v);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.12g", v);
    return FormatShortest(TextToNumber(buf));
}

// The box as a message names it: its key, its caption in either language.
MessageArg BoxArg(TextBox box)
{
    const InputField& f = Field(box);
    return MessageArg{"box", std::string(f.key), std::string(f.caption), std::string(f.captionEn)};
}

// Reads one box; a text read only in part, or without a number where a number is needed, is
// said and the box rewritten with the number used.
double ReadBox(const BoxTexts& texts, TextBox box, CorrectedInputs& in)
{
    const std::string& text = texts[Index(box)];
    const TextNumber n = ReadTextNumber(text);
    // An empty filter box is no filter; an empty mAs box would give zeros as results.
    const bool blankMatters = box == TextBox::Text6;
    if (n.reading == TextReading::Partly || n.reading == TextReading::NoNumber ||
        (n.reading == TextReading::Blank && blankMatters)) {
        const std::string number = FormatShortest(n.value);
        const MessageCode code =
            n.reading == TextReading::Partly ? MessageCode::TextPartlyRead : MessageCode::TextNotANumber;
        in.corrections.push_back(
            {box, Message(code, {BoxArg(box), QuotedArg("text", text), Arg("number", number)}), number});
    }
    return n.value;
}

}  // namespace

BoxTexts DefaultBoxTexts()
{
    BoxTexts texts;
    for (const InputField& f : kInputFields)
        if (!f.optional)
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
    default:
        break;  // the entrance dose's inputs are not tube settings
    }
    return std::numeric_limits<double>::quiet_NaN();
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

    s.kVp = ReadBox(texts, TextBox::Text1, in);
    if (s.kVp > 150) {
        in.corrections.push_back({TextBox::Text1, Message(MessageCode::KvAboveMaximum), "150"});
        s.kVp = 150;
    } else if (s.kVp <= 30) {
        in.corrections.push_back({TextBox::Text1, Message(MessageCode::KvBelowMinimum), "30"});
        s.kVp = 30;
    }
    s.angleDeg = ReadBox(texts, TextBox::Text5, in);
    double& inherentCm = s.inherent.thicknessCm;
    inherentCm = ReadBox(texts, TextBox::Text2, in) * kCmPerMm;
    if (inherentCm < 0.1) {
        in.corrections.push_back({TextBox::Text2, Message(MessageCode::InherentBelowMinimum), "1"});
        inherentCm = 0.1;
    }
    for (const InputField& f : kInputFields)
        if (const auto material = FilterMaterialOf(f.filter))
            s.added.push_back({*material, ReadBox(texts, f.box, in) * kCmPerMm});
    s.cotA = 1 / std::tan(s.angleDeg * kPi / 180);
    s.mAs = ReadBox(texts, TextBox::Text6, in);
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
    // The model's target is a plane seen from the side: only angles in (0°, 90°] have a heel
    // and an exit path; outside them the exponentials give figures without meaning.
    if (!(s.angleDeg > 0 && s.angleDeg <= 90))
        return Refuse(RefusalReason::AngleOutOfRange, MessageCode::AngleOutOfRange,
                      {Arg("angle", FormatShortest(s.angleDeg))});
    // A negative thickness adds photons instead of absorbing them. The added layers are those
    // of the filter boxes, in their order.
    std::size_t layer = 0;
    for (const InputField& field : kInputFields) {
        if (!FilterMaterialOf(field.filter) || layer >= s.added.size())
            continue;
        const double cm = s.added[layer++].thicknessCm;
        if (cm < 0)
            return Refuse(RefusalReason::NegativeFilter, MessageCode::NegativeFilter,
                          {BoxArg(field.box), Arg("thickness", MessageNumber(cm / kCmPerMm))});
    }
    // A tangent of 0 leaves the cotangent infinite.
    if (!std::isfinite(s.cotA))
        return Refuse(RefusalReason::AngleUndefined, MessageCode::AngleUndefined);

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
        return Refuse(RefusalReason::SpectrumNotFinite, MessageCode::SpectrumNotFinite);
    if (total == 0 && !emitted)
        return Refuse(RefusalReason::TargetAbsorbsAll, MessageCode::TargetAbsorbsAll);
    if (total == 0)
        return Refuse(RefusalReason::NothingTransmitted, MessageCode::NothingTransmitted);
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
        return Refuse(RefusalReason::SpectrumNotFinite, MessageCode::SpectrumNotFinite);
    if (sumRef == 0 || !std::isfinite(sumRef) || !std::isfinite(f.filterCorrection)) {
        // Both kerma weights vanish when the air coefficients do: then the attenuation file,
        // not the reference filtration, is what the user has to mend.
        bool airAbsorbs = false;
        for (int i = 2; i <= f.lastBin; ++i)
            airAbsorbs = airAbsorbs || mu.MuEnAir[i] != 0;
        if (airAbsorbs)
            return Refuse(RefusalReason::ReferenceUnusable, MessageCode::ReferenceUnusable);
        return Refuse(RefusalReason::NoAirAbsorption, MessageCode::NoAirAbsorption);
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
        return Refuse(RefusalReason::NoAirKerma, MessageCode::NoAirKerma);
    // Ratios beyond range come from the coefficients alone, whatever the exposure.
    if (!std::isfinite(r.fluence) || !std::isfinite(r.energyFluence) || !std::isfinite(r.waterDose))
        return Refuse(RefusalReason::ResultsOutOfRange, MessageCode::ResultsNotFiniteAttenuation);
    const bool finite = std::isfinite(q.exposure) && std::isfinite(q.airKerma) && std::isfinite(q.fluence) &&
                        std::isfinite(q.energyFluence) && std::isfinite(q.waterDose);
    if (!finite)
        return Refuse(RefusalReason::ResultsOutOfRange, MessageCode::ResultsOutOfRange);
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
    // A measured entry read only in part is described by the number used, as a box is
    // rewritten with its number: "8.76 mGy" with Gy selected was 8.76 Gy.
    if (from.exposureSource == 1 && from.measured && ReadTextNumber(*from.measured).reading == TextReading::Partly)
        from.measured = FormatShortest(TextToNumber(*from.measured));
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
    // A measured value in force that was typed with more than its number: said first, as the
    // dialog's entry came before the OK.
    if (inputs.exposureSource == 1 && inputs.measured && ReadTextNumber(*inputs.measured).reading == TextReading::Partly)
        r.warnings.insert(r.warnings.begin(),
                          Message(MessageCode::TextPartlyRead, {MessageArg{"box", "measured", "実測線量", "measured value"},
                                                                QuotedArg("text", *inputs.measured),
                                                                Arg("number", FormatShortest(TextToNumber(*inputs.measured)))}));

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
    if (!q) {
        // The output table is to blame, not the mAs, when one mAs already gives no finite result.
        if (q.Refused().message.Code() == MessageCode::ResultsOutOfRange && inputs.exposureSource == 2) {
            const double perMas = OutputTableExposure(tables.output, r.settings.kVp, 1, r.settings.rectifierType,
                                                      spectrum.Value().filterCorrection);
            if (!ScaleByExposure(ratios, perMas))
                return refuse(Refuse(RefusalReason::ResultsOutOfRange, MessageCode::ResultsNotFiniteOutput));
        }
        return refuse(q.Refused());
    }
    r.spectrum = std::move(spectrum.Value());
    r.exposureAt1m = exposureAt1m;
    r.quantities = q.Value();
    for (const ResultField& f : kResultFields)
        r.labels[Index(f.label)] = FormatResult(r.quantities.*f.value);
    const bool entrance = HasEntranceInputs(inputs.texts);
    if (withBeamQuality || entrance)
        r.quality = ComputeBeamQuality(r.spectrum.spectrum, tables.attenuation.MuEnAir, tables.attenuation.MuAl);
    if (entrance) {
        if (r.quality)
            r.entrance = ComputePatientDose(r.settings.kVp, r.quantities.airKerma, r.spectrum.spectrum,
                                            r.quality->hvl1MmAl, GeometryOf(inputs.texts), tables.attenuation);
        else
            r.entrance = PatientDoseOutcome{std::nullopt, Message(MessageCode::NoHalfValueLayer)};
    }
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
    default: break;
    }
    if (r.entrance && r.entrance->dose)
        return EntranceFigureValue(*r.entrance->dose, figure);
    return std::nullopt;
}

}  // namespace tavolin
