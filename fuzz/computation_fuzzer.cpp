// The whole OK computation on arbitrary texts in the six boxes, all three rectifiers and the
// measured-exposure dialog, with the shipped data. An input is up to four presses of OK in
// a row on one window, each a group of eight lines:
//   lines 1-6  the texts of Text1..Text6 (a missing line keeps the box as it was)
//   line 7     controls: byte 1 the rectifier ('1' '2' '3'), byte 2 what happens first
//              ('n' nothing, 'o' the dialog is opened and left open, 'k' opened and OK,
//              'c' opened and cancelled, 'r' the reset button), byte 3 the dialog's unit
//              ('C' C/kg, 'R' R, 'G' Gy); other bytes pick one of these by their value
//   line 8     the text typed into the dialog
// Every press must give either five finite results shown as "0.00E+00" or a refusal (one
// warning, blank labels, Module1 as before the press), and the same as a fresh Module1 with
// the same inputs.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "fuzzcheck.h"
#include "module1.h"
#include "module1snapshot.h"
#include "resultformat.h"
#include "shippedtables.h"
#include "textnumber.h"
#include "textwindow.h"

namespace {

using namespace tavolin;

constexpr std::array kBoxes{TextBox::Text1, TextBox::Text2, TextBox::Text3,
                            TextBox::Text4, TextBox::Text5, TextBox::Text6};
constexpr std::array kLabels{ResultLabel::Label17, ResultLabel::Label18, ResultLabel::Label19,
                             ResultLabel::Label20, ResultLabel::Label21};
constexpr std::array kDefaults{"100", "2.5", "0", "0", "12", "1"};

const char* const kMaxVoltage = "最大管電圧は 150 kV です";
const char* const kMinVoltage = "最小管電圧は 30 kV です";
const char* const kMinInherent = "最小固有濾過は Al 1.0 mm です";

enum class Action { Nothing, OpenDialog, DialogOk, DialogCancel, Reset };

struct Press {
    std::array<std::string, 6> texts;
    std::array<bool, 6> given{}; // false: the box keeps its text
    int rectifier = 1;
    Action action = Action::Nothing;
    MeasuredUnit unit = MeasuredUnit::CoulombPerKg;
    std::string measured;
};

int Pick(char c, const char* choices)
{
    if (const char* p = std::strchr(choices, c); p != nullptr && c != 0)
        return static_cast<int>(p - choices);
    return static_cast<unsigned char>(c) % static_cast<int>(std::strlen(choices));
}

std::vector<Press> Presses(std::string_view input)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0; start <= input.size();) {
        const std::size_t end = std::min(input.find('\n', start), input.size());
        lines.emplace_back(input.substr(start, end - start));
        start = end + 1;
    }
    std::vector<Press> presses;
    for (std::size_t g = 0; g < lines.size() && presses.size() < 4; g += 8) {
        Press p;
        for (std::size_t b = 0; b < 6 && g + b < lines.size(); ++b) {
            p.texts[b] = lines[g + b];
            p.given[b] = true;
        }
        if (g + 6 < lines.size()) {
            const std::string& c = lines[g + 6];
            if (c.size() > 0)
                p.rectifier = Pick(c[0], "123") + 1;
            if (c.size() > 1)
                p.action = static_cast<Action>(Pick(c[1], "nokcr"));
            if (c.size() > 2)
                p.unit = static_cast<MeasuredUnit>(Pick(c[2], "CRG"));
        }
        if (g + 7 < lines.size())
            p.measured = lines[g + 7];
        presses.push_back(p);
    }
    return presses;
}

// What one OK showed and left behind, for comparing two computations with the same inputs.
struct RunOutcome {
    bool ok;
    std::vector<std::string> warnings;
    std::array<std::string, 5> labels;
    std::array<std::string, 6> texts;
    std::size_t plots;
    Grid spectrum;
    std::array<double, 8> scalars;
};

RunOutcome Run(Module1& m, TextWindow& w)
{
    const std::size_t warningsBefore = w.warnings.size();
    const std::size_t plotsBefore = w.plots.size();
    RunOutcome o;
    o.ok = m.ComputeQuantities();
    o.warnings.assign(w.warnings.begin() + static_cast<std::ptrdiff_t>(warningsBefore), w.warnings.end());
    for (std::size_t k = 0; k < 5; ++k)
        o.labels[k] = w.Result(kLabels[k]);
    for (std::size_t b = 0; b < 6; ++b)
        o.texts[b] = w.Text(kBoxes[b]);
    o.plots = w.plots.size() - plotsBefore;
    o.spectrum = m.Spectrum;
    o.scalars = {m.ExposureAt1m,  m.FilterCorrection, m.SpectrumPeak, m.Fluence,
                 m.EnergyFluence, m.AirKerma,         m.Exposure,     m.WaterDose};
    return o;
}

bool SameBits(const RunOutcome& a, const RunOutcome& b)
{
    return a.ok == b.ok && a.warnings == b.warnings && a.labels == b.labels && a.texts == b.texts &&
           a.plots == b.plots && std::memcmp(&a.spectrum, &b.spectrum, sizeof a.spectrum) == 0 &&
           std::memcmp(&a.scalars, &b.scalars, sizeof a.scalars) == 0;
}

std::string Describe(const RunOutcome& o)
{
    std::string s = o.ok ? "computed" : "refused";
    for (const auto& l : o.labels)
        s += " [" + l + "]";
    for (const auto& w : o.warnings)
        s += " warning \"" + w + "\"";
    return s;
}

void CheckPress(const Module1Snapshot& before, const std::array<std::string, 6>& textsBefore,
                const Module1& m, const RunOutcome& o)
{
    static const std::regex format(R"(-?[1-9]\.\d\dE[+-]\d{2,3}|0\.00E\+00)");

    // The input step's warnings come first, in the order the boxes are read: a box whose text
    // is read only in part (or holds no number) is said and rewritten with the number used,
    // then the voltage and the inherent filtration are held at their limits. A box changes
    // only after a warning.
    std::size_t k = 0;
    const auto index = [](TextBox box) {
        for (std::size_t b = 0; b < kBoxes.size(); ++b)
            if (kBoxes[b] == box)
                return b;
        return std::size_t{0};
    };
    for (const InputField& f : kInputFields) {
        if (f.place != InputPlace::MainWindow)
            continue;
        const std::size_t b = index(f.box);
        std::string expected = textsBefore[b];
        const std::string prefix = std::string(f.caption) + "の入力 ";
        if (k < o.warnings.size() && o.warnings[k].rfind(prefix, 0) == 0) {
            expected = FormatShortest(TextToNumber(textsBefore[b]));
            ++k;
        }
        if (f.box == TextBox::Text1 && k < o.warnings.size() && o.warnings[k] == kMaxVoltage) {
            expected = "150";
            ++k;
        } else if (f.box == TextBox::Text1 && k < o.warnings.size() && o.warnings[k] == kMinVoltage) {
            expected = "30";
            ++k;
        } else if (f.box == TextBox::Text2 && k < o.warnings.size() && o.warnings[k] == kMinInherent) {
            expected = "1";
            ++k;
        }
        Require(o.texts[b] == expected, std::string(f.key) + " is \"" + o.texts[b] + "\", not \"" + expected + "\"");
    }
    Require(o.plots <= 1, "more than one plot in one OK");

    if (o.ok) {
        Require(k == o.warnings.size(),
                "a computed result came with a warning that is not a limit: " + Describe(o));
        Require(o.plots == 1, "a computed result was not plotted");
        const std::array<double, 5> values{m.Fluence, m.EnergyFluence, m.AirKerma, m.Exposure, m.WaterDose};
        for (std::size_t r = 0; r < 5; ++r) {
            Require(std::isfinite(values[r]), "a computed result is not finite: " + Describe(o));
            Require(std::regex_match(o.labels[r], format), "a label is not \"0.00E+00\": " + Describe(o));
            Require(o.labels[r] == FormatResult(values[r]), "a label is not its result: " + Describe(o));
        }
        for (double v : {m.ExposureAt1m, m.FilterCorrection, m.SpectrumPeak})
            Require(std::isfinite(v), "a computed intermediate is not finite: " + Describe(o));
        for (double v : m.Spectrum)
            Require(std::isfinite(v), "a computed spectrum value is not finite");
    } else {
        Require(o.warnings.size() == k + 1, "a refusal did not show exactly one warning: " + Describe(o));
        Require(!o.warnings.back().empty(), "a refusal with an empty warning");
        for (const auto& l : o.labels)
            Require(l.empty(), "a refusal left a label: " + Describe(o));
        const std::string changed = before.Differences(Module1Snapshot(m));
        Require(changed.empty(), "a refusal changed " + changed + ": " + Describe(o));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The window as it starts: the defaults, the output table as the exposure source.
    TextWindow window;
    Module1 m(window);
    Require(!LoadShippedTables(m), "the shipped data files do not load");
    m.RectifierType = 1;
    m.ExposureSource = 2;

    for (const Press& p : Presses(input)) {
        switch (p.action) {
        case Action::Nothing:
            break;
        case Action::OpenDialog:
            m.ExposureSource = 1;
            break;
        case Action::DialogOk:
            m.ExposureSource = 1;
            m.AcceptMeasuredExposure(p.measured, p.unit);
            break;
        case Action::DialogCancel:
            m.ExposureSource = 2;
            break;
        case Action::Reset:
            for (std::size_t b = 0; b < 6; ++b)
                window.SetText(kBoxes[b], kDefaults[b]);
            for (ResultLabel l : kLabels)
                window.SetResult(l, "");
            m.RectifierType = 1;
            m.ExposureSource = 2;
            break;
        }
        for (std::size_t b = 0; b < 6; ++b) {
            if (p.given[b])
                window.SetText(kBoxes[b], p.texts[b]);
        }
        m.RectifierType = p.rectifier;

        std::array<std::string, 6> texts;
        for (std::size_t b = 0; b < 6; ++b)
            texts[b] = window.Text(kBoxes[b]);
        const Module1Snapshot before(m);
        const int source = m.ExposureSource;
        const double at1m = m.ExposureAt1m;
        const RunOutcome o = Run(m, window);
        CheckPress(before, texts, m, o);

        // The same press on a fresh window and Module1 must show the same.
        TextWindow freshWindow;
        Module1 fresh(freshWindow);
        LoadShippedTables(fresh);
        for (std::size_t b = 0; b < 6; ++b)
            freshWindow.SetText(kBoxes[b], texts[b]);
        fresh.RectifierType = p.rectifier;
        fresh.ExposureSource = source;
        fresh.ExposureAt1m = at1m;
        RunOutcome f = Run(fresh, freshWindow);
        if (!o.ok) {
            // A refusal restores each Module1 to its own previous state.
            f.spectrum = o.spectrum;
            f.scalars = o.scalars;
        }
        Require(SameBits(o, f),
                "a press after others differs from a fresh one: " + Describe(o) + " / fresh " + Describe(f));
    }
    return 0;
}
