#include "report.h"

#include <cstdio>

#include "resultformat.h"

namespace tavolin {

namespace {

// Label index of each quantity: Label17 fluence, 18 energy fluence, 19 air kerma,
// 20 exposure, 21 water dose.
constexpr std::size_t kFluence = 0, kEnergyFluence = 1, kAirKerma = 2, kExposure = 3, kWaterDose = 4;

std::string FixedText(double v, int decimals)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s = buf;
    // printf follows LC_NUMERIC; the program's output always uses a decimal point.
    for (char& c : s)
        if (c == ',')
            c = '.';
    return s;
}

}  // namespace

std::string JsonString(const std::string& s)
{
    std::string out = "\"";
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out.push_back(ch);
            }
        }
    }
    return out + "\"";
}

std::string JsonNumber(double v) { return FormatShortest(v); }

std::string RectifierText(int type) { return std::to_string(type); }

std::string UnitText(MeasuredUnit unit)
{
    switch (unit) {
    case MeasuredUnit::Roentgen: return "R";
    case MeasuredUnit::GrayAirKerma: return "Gy";
    case MeasuredUnit::CoulombPerKg: break;
    }
    return "C/kg";
}

std::string InputsJson(const CalcOptions& o)
{
    std::string j = "{\"kv\":" + JsonString(o.kv) + ",\"angle\":" + JsonString(o.angle) +
                    ",\"inherent\":" + JsonString(o.inherent) + ",\"al\":" + JsonString(o.al) +
                    ",\"cu\":" + JsonString(o.cu) + ",\"mas\":" + JsonString(o.mas) +
                    ",\"rectifier\":" + std::to_string(o.rectifier) + ",\"measured\":" +
                    (o.measured ? JsonString(*o.measured) : "null") + ",\"unit\":" + JsonString(UnitText(o.unit)) +
                    "}";
    return j;
}

std::string ReportJson(const CalcOutcome& r)
{
    std::string j = "{";
    j += "\"exposure\":" + JsonNumber(r.exposure);
    j += ",\"air_kerma\":" + JsonNumber(r.airKerma);
    j += ",\"water_dose\":" + JsonNumber(r.waterDose);
    j += ",\"fluence\":" + JsonNumber(r.fluence);
    j += ",\"energy_fluence\":" + JsonNumber(r.energyFluence);
    j += ",\"exposure_at_1m\":" + JsonNumber(r.exposureAt1m);
    j += ",\"exposure_source\":" + std::to_string(r.exposureSource);
    j += ",\"filter_correction\":" + JsonNumber(r.filterCorrection);
    j += ",\"spectrum_peak\":" + JsonNumber(r.spectrumPeak);
    j += ",\"labels\":{";
    j += "\"exposure\":" + JsonString(r.labels[kExposure]);
    j += ",\"air_kerma\":" + JsonString(r.labels[kAirKerma]);
    j += ",\"water_dose\":" + JsonString(r.labels[kWaterDose]);
    j += ",\"fluence\":" + JsonString(r.labels[kFluence]);
    j += ",\"energy_fluence\":" + JsonString(r.labels[kEnergyFluence]);
    j += "},\"warnings\":[";
    for (std::size_t k = 0; k < r.warnings.size(); ++k)
        j += (k ? "," : "") + JsonString(r.warnings[k]);
    j += "],\"corrected_texts\":{\"kv\":" + JsonString(r.correctedKv) +
         ",\"inherent\":" + JsonString(r.correctedInherent) + "}";
    const auto number = [](const std::optional<double>& v) { return v ? JsonNumber(*v) : std::string("null"); };
    const auto& q = r.quality;
    j += ",\"hvl1_mm_al\":" + number(q ? std::optional(q->hvl1MmAl) : std::nullopt);
    j += ",\"hvl2_mm_al\":" + number(q ? std::optional(q->hvl2MmAl) : std::nullopt);
    j += ",\"homogeneity\":" + number(q ? std::optional(q->homogeneity) : std::nullopt);
    j += ",\"mean_energy_kev\":" + number(q ? std::optional(q->meanEnergyKeV) : std::nullopt);
    j += ",\"effective_energy_kev\":" + number(q ? q->effectiveEnergyKeV : std::nullopt);
    j += ",\"spectrum\":[";
    for (std::size_t i = 0; i < r.spectrum.size(); ++i)
        j += (i ? "," : "") + JsonNumber(r.spectrum[i]);
    j += "]}";
    return j;
}

std::string ReportText(const CalcOutcome& r)
{
    std::string t;
    t += "照射線量             " + r.labels[kExposure] + " C/kg\n";
    t += "空気カーマ           " + r.labels[kAirKerma] + " Gy\n";
    t += "水吸収線量           " + r.labels[kWaterDose] + " Gy\n";
    t += "フルエンス           " + r.labels[kFluence] + " cm^-2\n";
    t += "エネルギーフルエンス " + r.labels[kEnergyFluence] + " J/cm^2\n";
    if (r.quality) {
        const BeamQuality& q = *r.quality;
        t += "第1半価層            " + FixedText(q.hvl1MmAl, 3) + " mm Al\n";
        t += "第2半価層            " + FixedText(q.hvl2MmAl, 3) + " mm Al\n";
        t += "均等度               " + FixedText(q.homogeneity, 3) + "\n";
        t += "平均エネルギー       " + FixedText(q.meanEnergyKeV, 2) + " keV\n";
        t += "実効エネルギー       " +
             (q.effectiveEnergyKeV ? FixedText(*q.effectiveEnergyKeV, 2) + " keV" : std::string("—")) + "\n";
    }
    return t;
}

}  // namespace tavolin
