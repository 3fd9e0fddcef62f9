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

// The length of the valid UTF-8 sequence that starts at byte `k` of `s`, or 0 when none does
// (a stray continuation byte, a cut or overlong sequence, a surrogate, beyond U+10FFFF).
std::size_t Utf8Length(const std::string& s, std::size_t k)
{
    const auto b = static_cast<unsigned char>(s[k]);
    if (b < 0x80)
        return 1;
    std::size_t n = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        low = b == 0xE0 ? 0xA0 : 0x80;
        high = b == 0xED ? 0x9F : 0xBF;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        low = b == 0xF0 ? 0x90 : 0x80;
        high = b == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (k + n > s.size())
        return 0;
    for (std::size_t j = 1; j < n; ++j) {
        const auto t = static_cast<unsigned char>(s[k + j]);
        if (t < (j == 1 ? low : 0x80) || t > (j == 1 ? high : 0xBF))
            return 0;
    }
    return n;
}

}  // namespace

std::string JsonString(const std::string& s)
{
    std::string out = "\"";
    for (std::size_t k = 0; k < s.size();) {
        const auto c = static_cast<unsigned char>(s[k]);
        if (c >= 0x80) {
            // JSON text is UTF-8: a byte of a text typed in another encoding becomes U+FFFD.
            const std::size_t n = Utf8Length(s, k);
            out += n ? s.substr(k, n) : "\\ufffd";
            k += n ? n : 1;
            continue;
        }
        ++k;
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
                out.push_back(static_cast<char>(c));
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
        j += (k ? "," : "") + JsonString(ok.warnings[k]);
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
