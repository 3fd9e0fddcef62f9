#include "report.h"

#include <cstdio>

#include "resultformat.h"
#include "version.h"

namespace tavolin {

namespace {

// Width of a text in a terminal's columns: the Japanese captions take two each.
std::size_t DisplayWidth(std::string_view s)
{
    std::size_t width = 0;
    for (std::size_t k = 0; k < s.size(); ++k) {
        const auto c = static_cast<unsigned char>(s[k]);
        if (c < 0x80)
            width += 1;
        else if (c >= 0xC0)
            width += 2;
    }
    return width;
}

// A caption padded to the column the values of the text report start at.
std::string Padded(std::string_view caption)
{
    constexpr std::size_t kColumn = 21;
    std::string s(caption);
    s.append(kColumn > DisplayWidth(caption) ? kColumn - DisplayWidth(caption) : 1, ' ');
    return s;
}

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

std::string JsonNumber(double v) { return FormatShortest(v); }

std::string RectifierText(int type) { return std::to_string(type); }

std::string UnitText(MeasuredUnit unit) { return std::string(MeasuredUnitName(unit)); }

std::string InputsJson(const CalcOptions& o)
{
    std::string j = "{";
    for (const InputField& f : kInputFields)
        j += "\"" + std::string(f.key) + "\":" + JsonString(o.Text(f.box)) + ",";
    j += "\"rectifier\":" + std::to_string(o.rectifier) + ",\"measured\":" +
         (o.measured ? JsonString(*o.measured) : "null") + ",\"unit\":" + JsonString(UnitText(o.unit)) + "}";
    return j;
}

std::string ReportJson(const CalcOutcome& r, const FoundDataFiles& data)
{
    const OkResult& ok = r.ok;
    std::string j = "{";
    for (const ResultField& f : kResultFields)
        j += (j.size() > 1 ? ",\"" : "\"") + std::string(f.key) + "\":" + JsonNumber(ok.quantities.*f.value);
    j += ",\"exposure_at_1m\":" + JsonNumber(ok.exposureAt1m);
    j += ",\"exposure_source\":" + std::to_string(r.exposureSource);
    j += ",\"filter_correction\":" + JsonNumber(ok.spectrum.filterCorrection);
    j += ",\"spectrum_peak\":" + JsonNumber(ok.spectrum.peak);
    j += ",\"labels\":{";
    for (const ResultField& f : kResultFields)
        j += (f.label == kResultFields[0].label ? "\"" : ",\"") + std::string(f.key) +
             "\":" + JsonString(ok.labels[Index(f.label)]);
    j += "},\"warnings\":[";
    for (std::size_t k = 0; k < ok.warnings.size(); ++k)
        j += (k ? "," : "") + MessageJson(ok.warnings[k]);
    j += "],\"corrected_texts\":{\"kv\":" + JsonString(ok.texts[Index(TextBox::Text1)]) +
         ",\"inherent\":" + JsonString(ok.texts[Index(TextBox::Text2)]) + "}";
    const auto number = [](const std::optional<double>& v) { return v ? JsonNumber(*v) : std::string("null"); };
    const auto& q = r.quality;
    j += ",\"hvl1_mm_al\":" + number(q ? std::optional(q->hvl1MmAl) : std::nullopt);
    j += ",\"hvl2_mm_al\":" + number(q ? std::optional(q->hvl2MmAl) : std::nullopt);
    j += ",\"homogeneity\":" + number(q ? std::optional(q->homogeneity) : std::nullopt);
    j += ",\"mean_energy_kev\":" + number(q ? std::optional(q->meanEnergyKeV) : std::nullopt);
    j += ",\"effective_energy_kev\":" + number(q ? q->effectiveEnergyKeV : std::nullopt);
    j += ",\"spectrum\":[";
    for (std::size_t i = 0; i < ok.spectrum.spectrum.size(); ++i)
        j += (i ? "," : "") + JsonNumber(ok.spectrum.spectrum[i]);
    j += "],\"version\":" + JsonString(kVersion) + ",\"data_files\":{";
    for (const DataFileLocation* f : {&data.attenuation, &data.output})
        j += (f == &data.attenuation ? "" : ",") + JsonString(f->name) + ":{\"path\":" +
             JsonString(f->path ? f->path->string() : "") + ",\"sha256\":" + JsonString(f->sha256) + "}";
    j += "}}";
    return j;
}

std::string ReportText(const CalcOutcome& r)
{
    std::string t;
    for (const ResultField& f : kResultFields)
        t += Padded(f.caption) + r.ok.labels[Index(f.label)] + " " + std::string(f.unit) + "\n";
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
