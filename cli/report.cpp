/*
 * Turns a finished computation into text, as JSON for programs and as aligned lines for a
 * terminal. Both forms walk the tables kResultFields and kFigures, so a figure added there appears
 * wherever its kind is asked for, without a change here. The functions keep no state between
 * calls. A figure without a value comes out as null in the JSON and as a dash in the text.
 */
#include "report.h"

#include <algorithm>
#include <initializer_list>

#include "resultformat.h"
#include "version.h"

namespace tavolin {

namespace {

// Width of a text in a terminal's columns: the Japanese captions take two each.
std::size_t DisplayWidth(std::string_view s)
{
    // Counts by UTF-8 lead bytes: the continuation bytes 0x80 to 0xBF add nothing, so a three-byte
    // kana adds 2 once. Any character beyond ASCII counts as two columns, a narrow one included.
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
    // A caption 8 columns wide gets 13 spaces; one of 21 or more still gets one, so that it does
    // not run into its value. The comparison comes before the subtraction because an unsigned
    // difference would wrap.
    constexpr std::size_t kColumn = 21;
    std::string s(caption);
    s.append(kColumn > DisplayWidth(caption) ? kColumn - DisplayWidth(caption) : 1, ' ');
    return s;
}

}  // namespace

std::string JsonNumber(double v) { return FormatShortest(v); }

std::string RectifierText(int type) { return std::to_string(type); }

std::string UnitText(MeasuredUnit unit) { return std::string(MeasuredUnitName(unit)); }

std::string InputsJson(const OkInputs& o)
{
    std::string j = "{";
    // Each given box brings its own trailing comma, which works because the rectifier is written
    // after the boxes in every case.
    for (const InputField& f : kInputFields)
        if (Given(f, o.texts[Index(f.box)]))
            j += "\"" + std::string(f.key) + "\":" + JsonString(o.texts[Index(f.box)]) + ",";
    j += "\"rectifier\":" + std::to_string(o.rectifierType) + ",\"measured\":" +
         (o.measured ? JsonString(*o.measured) : "null") + ",\"unit\":" + JsonString(UnitText(o.unit)) + "}";
    return j;
}

std::string ReportJson(const OkOutcome& r, const FoundDataFiles& data)
{
    const OkOutcome& ok = r;
    const auto number = [](const std::optional<double>& v) { return v ? JsonNumber(*v) : std::string("null"); };
    const auto figures = [&](std::initializer_list<FigureKind> kinds) {
        std::string s;
        for (const FigureField& f : kFigures)
            if (std::find(kinds.begin(), kinds.end(), f.kind) != kinds.end())
                s += ",\"" + std::string(f.key) + "\":" + number(FigureValue(r, f.figure));
        return s;
    };
    // Each figure starts with a comma, so later groups can be appended as they are; here substr(1)
    // drops the first one. At least one figure of these kinds must exist, as substr(1) on an empty
    // string throws. The order is that of kFigures, not of the list given.
    std::string j = "{" + figures({FigureKind::Result, FigureKind::Source, FigureKind::Spectrum}).substr(1);
    j += ",\"labels\":{";
    for (const ResultField& f : kResultFields)
        j += (f.label == kResultFields[0].label ? "\"" : ",\"") + std::string(f.key) +
             "\":" + JsonString(ok.labels[Index(f.label)]);
    j += "},\"warnings\":[";
    for (std::size_t k = 0; k < ok.warnings.size(); ++k)
        j += (k ? "," : "") + MessageJson(ok.warnings[k]);
    j += "],\"corrected_texts\":{\"kv\":" + JsonString(ok.texts[Index(TextBox::Text1)]) +
         ",\"inherent\":" + JsonString(ok.texts[Index(TextBox::Text2)]) + "}";
    j += figures({FigureKind::BeamQuality});
    // The entrance dose only where its inputs were given: its figures, its warnings (from the
    // backscatter fit's ranges) and why there is none.
    if (r.entrance) {
        j += figures({FigureKind::EntranceDose});
        j += ",\"entrance_dose_warnings\":[";
        // Named so that w can refer to an empty list that lives as long as it does.
        const std::vector<Message> none;
        const std::vector<Message>& w = r.entrance->dose ? r.entrance->dose->warnings : none;
        for (std::size_t k = 0; k < w.size(); ++k)
            j += (k ? "," : "") + MessageJson(w[k]);
        j += "],\"entrance_dose_error\":" + (r.entrance->refusal ? MessageJson(*r.entrance->refusal) : "null");
    }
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

std::string ReportText(const OkOutcome& r)
{
    std::string t;
    for (const ResultField& f : kResultFields)
        t += Padded(f.caption) + r.labels[Index(f.label)] + " " + std::string(f.unit) + "\n";
    // Without a beam quality the text is the result lines alone.
    if (!r.quality)
        return t;
    // A beam quality figure the spectrum does not have is a dash, without its unit; the entrance
    // dose's figures follow where its inputs were given.
    for (const FigureField& f : kFigures) {
        if (f.kind != FigureKind::BeamQuality && !(f.kind == FigureKind::EntranceDose && r.entrance))
            continue;
        const std::optional<double> v = FigureValue(r, f.figure);
        t += Padded(f.captionJa) + (v ? FigureText(f, *v) + (f.unit.empty() ? "" : " " + std::string(f.unit)) : "—") +
             "\n";
    }
    return t;
}

}  // namespace tavolin
