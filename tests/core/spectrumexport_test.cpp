#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "beamquality.h"
#include "calculation.h"
#include "datalocation.h"
#include "spectrumexport.h"

// Every exported file is read back here by a parser of its own, written from the target code's
// file rules and not from the exporter, and sampled by that code's rule.

namespace {

using namespace tavolin;

// One distribution in a file, energies in keV.
struct Part {
    enum Kind { Histogram, Linear, Lines } kind = Histogram;
    std::vector<double> x;  // histogram: N+1 edges; linear: points; lines: energies
    std::vector<double> w;  // histogram: N bin probabilities; linear: densities; lines: weights
    double weight = 1;      // of the part among the file's parts
};

struct Parsed {
    std::vector<Part> parts;
    std::vector<std::string> header;  // comment lines without their mark
    std::string error;
};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

std::vector<double> Numbers(const std::string& text)
{
    std::vector<double> v;
    std::string t = text;
    std::replace(t.begin(), t.end(), ',', ' ');
    std::replace(t.begin(), t.end(), ';', ' ');
    std::istringstream in(t);
    for (std::string tok; in >> tok;) {
        char* end = nullptr;
        const double d = std::strtod(tok.c_str(), &end);
        if (end == tok.c_str() || *end != '\0')
            break;
        v.push_back(d);
    }
    return v;
}

bool StartsWith(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }

std::vector<double> Scaled(std::vector<double> v, double f)
{
    for (double& x : v)
        x *= f;
    return v;
}

// EGSnrc: title, "NBIN, EMIN, MODE", NBIN pairs of upper edge (MeV) and probability.
Parsed ParseEgsnrc(const std::string& text)
{
    Parsed p;
    const auto lines = Lines(text);
    const auto head = Numbers(lines.at(1));
    if (head.size() != 3 || head[2] != 0)
        return {{}, {}, "line 2 is not NBIN, EMIN, 0"};
    const int n = static_cast<int>(head[0]);
    Part h;
    h.x.push_back(head[1] * 1000);
    for (int k = 0; k < n; ++k) {
        const auto pair = Numbers(lines.at(2 + k));
        if (pair.size() != 2)
            return {{}, {}, "line " + std::to_string(3 + k) + " is not a pair"};
        h.x.push_back(pair[0] * 1000);
        h.w.push_back(pair[1]);
    }
    for (std::size_t k = 2 + n; k < lines.size(); ++k) {
        if (!StartsWith(lines[k], "# "))
            return {{}, {}, "after the data: " + lines[k]};
        p.header.push_back(lines[k].substr(2));
    }
    p.parts.push_back(h);
    return p;
}

// MCNP: "c " comments, cards continued on lines that start with five blanks, 80 columns.
Parsed ParseMcnp(const std::string& text)
{
    Parsed p;
    std::vector<std::string> cards;
    for (const std::string& l : Lines(text)) {
        if (l.size() > 80)
            return {{}, {}, "beyond column 80: " + l};
        if (StartsWith(l, "c "))
            p.header.push_back(l.substr(2));
        else if (StartsWith(l, "     ") && !cards.empty())
            cards.back() += " " + l;
        else
            cards.push_back(l);
    }
    std::vector<std::pair<std::string, std::vector<std::string>>> split;
    for (const std::string& c : cards) {
        std::istringstream in(c);
        std::vector<std::string> tokens;
        for (std::string t; in >> t;)
            tokens.push_back(t);
        split.emplace_back(tokens.at(0), std::vector<std::string>(tokens.begin() + 1, tokens.end()));
    }
    const auto card = [&](const std::string& name) -> const std::vector<std::string>* {
        for (const auto& [n, v] : split)
            if (n == name)
                return &v;
        return nullptr;
    };
    const auto numbers = [](const std::vector<std::string>& v, std::size_t from) {
        std::vector<double> out;
        for (std::size_t k = from; k < v.size(); ++k)
            out.push_back(std::stod(v[k]));
        return out;
    };
    const auto histogram = [&](int n, Part& h) {
        const auto* si = card("SI" + std::to_string(n));
        const auto* sp = card("SP" + std::to_string(n));
        if (!si || !sp || si->at(0) != "H" || sp->at(0) != "D")
            return false;
        const auto probs = numbers(*sp, 1);
        if (probs.at(0) != 0)  // the lower boundary's entry
            return false;
        h.x = Scaled(numbers(*si, 1), 1000);
        h.w.assign(probs.begin() + 1, probs.end());
        return h.x.size() == h.w.size() + 1;
    };
    if (const auto* si1 = card("SI1"); si1 && si1->at(0) == "S") {
        const auto weights = numbers(*card("SP1"), 0);
        Part h, l;
        if (!histogram(2, h))
            return {{}, {}, "distribution 2 is not H / D 0 ..."};
        const auto* si3 = card("SI3");
        const auto* sp3 = card("SP3");
        if (!si3 || !sp3 || si3->at(0) != "L" || sp3->at(0) != "D")
            return {{}, {}, "distribution 3 is not L / D"};
        l.kind = Part::Lines;
        l.x = Scaled(numbers(*si3, 1), 1000);
        l.w = numbers(*sp3, 1);
        h.weight = weights.at(0);
        l.weight = weights.at(1);
        p.parts = {h, l};
        return p;
    }
    Part h;
    if (!histogram(1, h))
        return {{}, {}, "distribution 1 is not H / D 0 ..."};
    p.parts.push_back(h);
    return p;
}

// A Geant4 or GATE macro: "#" comments, one command a line.
Parsed ParseMacro(const std::string& text, const std::string& pointCommand, bool userHistogram)
{
    Parsed p;
    Part part;
    part.kind = userHistogram ? Part::Histogram : Part::Linear;
    bool lin = false;
    for (const std::string& l : Lines(text)) {
        if (StartsWith(l, "# ")) {
            p.header.push_back(l.substr(2));
        } else if (StartsWith(l, pointCommand + " ")) {
            const auto v = Numbers(l.substr(pointCommand.size()));
            if (v.size() != 2)
                return {{}, {}, "not a point: " + l};
            part.x.push_back(v[0] * 1000);
            // A histogram's weights are photons per bin; points are densities per MeV.
            part.w.push_back(userHistogram ? v[1] : v[1] / 1000);
        } else if (l == "/gps/hist/inter Lin" || l == "/gate/source/xraytube/gps/arbint Lin") {
            lin = true;
        } else if (!StartsWith(l, "/")) {
            return {{}, {}, "not a command: " + l};
        }
    }
    if (userHistogram) {
        // The first point is the lower edge of the first bin; its weight must be 0.
        if (part.w.empty() || part.w[0] != 0)
            return {{}, {}, "the first point's weight is not 0"};
        part.w.erase(part.w.begin());
    } else if (!lin) {
        return {{}, {}, "no linear interpolation"};
    }
    p.parts.push_back(part);
    return p;
}

// GATE's UserSpectrum file: "MODE EMIN", then upper edge and density pairs, nothing else.
Parsed ParseGateSpectrum(const std::string& text)
{
    const auto lines = Lines(text);
    const auto head = Numbers(lines.at(0));
    if (head.size() != 2 || head[0] != 2)
        return {{}, {}, "line 1 is not 2 EMIN"};
    Part h;
    h.x.push_back(head[1] * 1000);
    for (std::size_t k = 1; k < lines.size(); ++k) {
        const auto v = Numbers(lines[k]);
        if (v.size() != 2)
            return {{}, {}, "line " + std::to_string(k + 1) + " is not a pair"};
        h.x.push_back(v[0] * 1000);
        // GATE weighs each value by its bin's width.
        h.w.push_back(v[1] * (h.x.back() - h.x[h.x.size() - 2]) / 1000);
    }
    return {{h}, {}, ""};
}

std::vector<double> PythonList(const std::string& text, const std::string& name)
{
    const auto at = text.find("\n" + name + " = [");
    if (at == std::string::npos)
        return {};
    const auto open = text.find('[', at);
    const auto close = text.find(']', open);
    return Numbers(text.substr(open + 1, close - open - 1));
}

Parsed ParseGate10(const std::string& text)
{
    Parsed p;
    for (const std::string& l : Lines(text))
        if (StartsWith(l, "# "))
            p.header.push_back(l.substr(2));
    if (text.find("source.energy.type = \"spectrum_histogram\"") == std::string::npos ||
        text.find("[e * MeV for e in spectrum_energy_bin_edges_MeV]") == std::string::npos)
        return {{}, {}, "not a spectrum_histogram in MeV"};
    Part h;
    h.x = Scaled(PythonList(text, "spectrum_energy_bin_edges_MeV"), 1000);
    h.w = PythonList(text, "spectrum_weights");
    if (h.x.size() != h.w.size() + 1)
        return {{}, {}, "edges are not weights + 1"};
    p.parts.push_back(h);
    return p;
}

// penmain: keyword in columns 1-6; a blank keyword is a comment; SPECTR lower end (eV) and
// probability, closed by the upper end with a negative probability.
// penEasy: "#" comments, the same pairs, closed the same way.
Parsed ParseLowerEnds(const std::string& text, bool penmain)
{
    Parsed p;
    Part h;
    bool closed = false;
    for (const std::string& l : Lines(text)) {
        std::string data;
        if (penmain) {
            const std::string keyword = l.substr(0, 6);
            if (keyword == "      ") {
                p.header.push_back(l.substr(std::min<std::size_t>(7, l.size())));
                continue;
            }
            if (keyword == "SKPAR ") {
                if (Numbers(l.substr(7)).at(0) != 2)
                    return {{}, {}, "not photons"};
                continue;
            }
            if (keyword != "SPECTR")
                return {{}, {}, "unknown keyword: " + l};
            data = l.substr(7, l.find('[') == std::string::npos ? std::string::npos : l.find('[') - 7);
        } else {
            if (StartsWith(l, "#")) {
                if (StartsWith(l, "# "))
                    p.header.push_back(l.substr(2));
                continue;
            }
            if (l.empty())
                continue;
            data = l;
        }
        if (closed)
            return {{}, {}, "after the closing line: " + l};
        const auto v = Numbers(data);
        if (v.size() != 2)
            return {{}, {}, "not a pair: " + l};
        h.x.push_back(v[0] / 1000);
        if (v[1] < 0)
            closed = true;
        else
            h.w.push_back(v[1]);
    }
    if (!closed)
        return {{}, {}, "no closing negative probability"};
    p.parts.push_back(h);
    return p;
}

std::vector<double> AfterEquals(const std::string& line)
{
    return Numbers(line.substr(line.find('=') + 1));
}

Parsed ParseTopas(const std::string& text)
{
    Parsed p;
    Part l;
    l.kind = Part::Lines;
    bool discrete = false;
    for (const std::string& line : Lines(text)) {
        if (StartsWith(line, "# ")) {
            p.header.push_back(line.substr(2));
        } else if (StartsWith(line, "s:So/XrayTube/BeamEnergySpectrumType")) {
            discrete = line.find("\"Discrete\"") != std::string::npos;
        } else if (StartsWith(line, "dv:So/XrayTube/BeamEnergySpectrumValues")) {
            if (line.substr(line.size() - 4) != " MeV")
                return {{}, {}, "values not in MeV"};
            const auto v = AfterEquals(line);
            if (v.empty() || v[0] != static_cast<double>(v.size() - 1))
                return {{}, {}, "value count"};
            l.x = Scaled(std::vector<double>(v.begin() + 1, v.end()), 1000);
        } else if (StartsWith(line, "uv:So/XrayTube/BeamEnergySpectrumWeights")) {
            const auto v = AfterEquals(line);
            if (v.empty() || v[0] != static_cast<double>(v.size() - 1))
                return {{}, {}, "weight count"};
            l.w.assign(v.begin() + 1, v.end());
        }
    }
    if (!discrete || l.x.size() != l.w.size())
        return {{}, {}, "not a discrete spectrum"};
    p.parts.push_back(l);
    return p;
}

// SpekPy: "#" comments; energy (keV); photons per keV per cm^2; its K-line part. The loader takes
// the bin width from the first two energies.
Parsed ParseSpekPy(const std::string& text)
{
    Parsed p;
    Part l;
    l.kind = Part::Lines;
    for (const std::string& line : Lines(text)) {
        if (StartsWith(line, "# ")) {
            p.header.push_back(line.substr(2));
            continue;
        }
        const auto v = Numbers(line);
        if (v.size() != 3 || std::count(line.begin(), line.end(), ';') != 2)
            return {{}, {}, "not three ';' columns: " + line};
        l.x.push_back(v[0]);
        l.w.push_back(v[1]);
    }
    const double dk = l.x.at(1) - l.x.at(0);
    for (double& w : l.w)
        w *= dk;
    p.parts.push_back(l);
    return p;
}

Parsed Parse(const std::string& key, const std::string& text)
{
    if (key == "egsnrc")
        return ParseEgsnrc(text);
    if (key == "mcnp" || key == "mcnp-lines")
        return ParseMcnp(text);
    if (key == "geant4-user")
        return ParseMacro(text, "/gps/hist/point", true);
    if (key == "geant4-arb")
        return ParseMacro(text, "/gps/hist/point", false);
    if (key == "gate")
        return ParseMacro(text, "/gate/source/xraytube/gps/histpoint", false);
    if (key == "gate-spectrum")
        return ParseGateSpectrum(text);
    if (key == "gate10")
        return ParseGate10(text);
    if (key == "penelope" || key == "peneasy")
        return ParseLowerEnds(text, key == "penelope");
    if (key == "topas")
        return ParseTopas(text);
    return ParseSpekPy(text);
}

// The unit each format's energies are written in, keV per file unit.
double KeVPerFileUnit(const std::string& key)
{
    if (key == "penelope" || key == "peneasy")
        return 0.001;
    if (key == "spekpy")
        return 1;
    return 1000;
}

// The probability each part holds, over its own weights.
double PartTotal(const Part& part)
{
    if (part.kind != Part::Linear)
        return std::accumulate(part.w.begin(), part.w.end(), 0.0);
    double area = 0;
    for (std::size_t k = 1; k < part.x.size(); ++k)
        area += 0.5 * (part.w[k] + part.w[k - 1]) * (part.x[k] - part.x[k - 1]);
    return area;
}

// What each slot of the 0.5 keV grid holds by the file: a histogram bin belongs to the slot
// whose centre is a quarter keV above its lower edge, a point or line to the slot at its energy;
// a point's content is its density times the slot width.
Grid SlotContents(const Parsed& p)
{
    Grid g{};
    for (const Part& part : p.parts) {
        const double total = PartTotal(part);
        for (std::size_t k = 0; k < part.w.size(); ++k) {
            const double x = part.kind == Part::Histogram ? part.x[k] + 0.25 : part.x[k];
            const long slot = std::lround(x / kBinWidthKeV);
            const double content = part.kind == Part::Linear ? part.w[k] * kBinWidthKeV / total : part.w[k] / total;
            if (slot >= 1 && slot <= kBinCount)
                g[slot] += part.weight * content;
        }
    }
    return g;
}

std::uint64_t SplitMix(std::uint64_t& s)
{
    std::uint64_t z = (s += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

double Uniform(std::uint64_t& s) { return static_cast<double>(SplitMix(s) >> 11) * 0x1.0p-53; }

// One energy (keV) drawn from a part by the code's rule: uniform within a histogram bin, linear
// between points, lines exactly.
struct Sampler {
    const Part& part;
    std::vector<double> cdf;

    explicit Sampler(const Part& p) : part(p)
    {
        double c = 0;
        if (p.kind == Part::Linear) {
            for (std::size_t k = 1; k < p.x.size(); ++k)
                cdf.push_back(c += 0.5 * (p.w[k] + p.w[k - 1]) * (p.x[k] - p.x[k - 1]));
        } else {
            for (double w : p.w)
                cdf.push_back(c += w);
        }
    }

    double Draw(std::uint64_t& s) const
    {
        const double u = Uniform(s) * cdf.back();
        const std::size_t k = std::upper_bound(cdf.begin(), cdf.end(), u) - cdf.begin();
        const std::size_t j = std::min(k, cdf.size() - 1);
        if (part.kind == Part::Lines)
            return part.x[j];
        const double a = part.x[j], b = part.x[j + 1];
        const double v = Uniform(s);
        if (part.kind == Part::Histogram)
            return a + v * (b - a);
        // Density f(x) = fa + (fb - fa) t on [a, b], t in 0..1: invert its integral.
        const double fa = part.w[j], fb = part.w[j + 1];
        if (std::fabs(fb - fa) < 1e-12 * std::max(fa, fb))
            return a + v * (b - a);
        const double t = (-fa + std::sqrt(fa * fa + v * (fb * fb - fa * fa))) / (fb - fa);
        return a + t * (b - a);
    }
};

struct Tables {
    FoundDataFiles found;
    Tables() : found(FindDataFiles({TAVOLIN_DATA_DIR})) {}
    const AttenuationTables& Mu() const { return found.files.attenuation; }
};

const Tables& Shipped()
{
    static const Tables t;
    return t;
}

struct Case {
    const char* name;
    const char* kv;
    const char* al;
    const char* cu;
    const char* mas;
    int rectifier;
};

// Constant potential with K lines; a kVp off the grid, so that the top bin is clipped; a
// three-phase beam under copper; a single-phase beam below the K edge.
constexpr Case kCases[] = {
    {"100kV", "100", "0", "0", "1", 1},
    {"120.3kV", "120.3", "1", "0", "2", 1},
    {"80kV-3phase-Cu", "80", "2", "0.1", "10", 2},
    {"60kV-1phase", "60", "0", "0", "5", 3},
};

SpectrumExport ExportOf(const Case& c, std::optional<BeamQuality>* quality = nullptr)
{
    const Tables& t = Shipped();
    OkInputs request;
    request.texts[Index(TextBox::Text1)] = c.kv;
    request.texts[Index(TextBox::Text3)] = c.al;
    request.texts[Index(TextBox::Text4)] = c.cu;
    request.texts[Index(TextBox::Text6)] = c.mas;
    request.rectifierType = c.rectifier;
    const OkOutcome fresh = ComputeOk(request, t.found.files);
    EXPECT_TRUE(fresh.Computed()) << c.name;
    if (quality)
        *quality = fresh.quality;
    std::vector<DataFileRecord> files{
        {t.found.attenuation.name, t.found.attenuation.path->string(), t.found.attenuation.sha256},
        {t.found.output.name, t.found.output.path->string(), t.found.output.sha256}};
    return MakeSpectrumExport(fresh, t.found.files, files);
}

double HeaderNumber(const Parsed& p, const std::string& label)
{
    for (const std::string& l : p.header) {
        const auto at = l.find_first_not_of(' ');
        if (at != std::string::npos && l.compare(at, label.size() + 3, label + " = ") == 0)
            return std::strtod(l.c_str() + at + label.size() + 3, nullptr);
    }
    ADD_FAILURE() << "no \"" << label << "\" in the header";
    return NAN;
}

TEST(SpectrumExport, FormatsHaveOneKeyEachAndAnExtension)
{
    for (std::size_t a = 0; a < kSpectrumFormats.size(); ++a) {
        EXPECT_FALSE(kSpectrumFormats[a].extension.empty());
        EXPECT_EQ(kSpectrumFormats[a].extension.find('.'), std::string_view::npos);
        EXPECT_EQ(FindSpectrumFormat(kSpectrumFormats[a].key), &kSpectrumFormats[a]);
        for (std::size_t b = a + 1; b < kSpectrumFormats.size(); ++b)
            EXPECT_NE(kSpectrumFormats[a].key, kSpectrumFormats[b].key);
    }
    EXPECT_EQ(FindSpectrumFormat("csv"), nullptr);
    EXPECT_FALSE(ExportSpectrum(ExportOf(kCases[0]), "csv"));
}

// The bin convention itself, on a small spectrum with known numbers.
TEST(SpectrumExport, BinsAreCentredOnTheirSlotsAndClippedAtTheKvp)
{
    Grid s{};
    s[4] = 0;  // a leading empty slot is left out
    s[5] = 1;
    s[6] = 3;
    s[7] = 0;  // an empty slot inside stays
    s[8] = 4;  // 4.0 keV: the top slot for 4.1 kV
    s[9] = 5;  // above the kVp: never exported
    Grid lines{};
    lines[6] = 0.25;
    const auto bins = ExportBins(s, 4.1, lines);
    ASSERT_EQ(bins.size(), 4u);
    const double expected[4][5] = {
        {5, 2.25, 2.5, 2.75, 0.125}, {6, 2.75, 3.0, 3.25, 0.375}, {7, 3.25, 3.5, 3.75, 0}, {8, 3.75, 4.0, 4.1, 0.5}};
    for (std::size_t k = 0; k < bins.size(); ++k) {
        EXPECT_EQ(bins[k].slot, expected[k][0]);
        EXPECT_DOUBLE_EQ(bins[k].lowKeV, expected[k][1]);
        EXPECT_DOUBLE_EQ(bins[k].centreKeV, expected[k][2]);
        EXPECT_DOUBLE_EQ(bins[k].highKeV, expected[k][3]);
        EXPECT_DOUBLE_EQ(bins[k].probability, expected[k][4]);
    }
    EXPECT_DOUBLE_EQ(bins[1].lineFraction, 0.25);
    // At a kVp on the grid the top bin is half a bin: 3.75 .. 4.0 keV.
    EXPECT_DOUBLE_EQ(ExportBins(s, 4.0, lines).back().highKeV, 4.0);
}

// Parse-back: each file read by its own parser gives back the spectrum slot by slot, in the
// format's units, increasing, nothing above the kVp; and the header holds the absolute figures.
TEST(SpectrumExport, EveryFormatReadsBackAsTheSpectrum)
{
    const Tables& t = Shipped();
    for (const Case& c : kCases) {
        std::optional<BeamQuality> q;
        const SpectrumExport e = ExportOf(c, &q);
        ASSERT_TRUE(q);
        const double kVp = e.settings.kVp;
        for (const SpectrumFormat& f : kSpectrumFormats) {
            const std::string key(f.key);
            SCOPED_TRACE(std::string(c.name) + " " + key);
            const auto text = ExportSpectrum(e, key);
            ASSERT_TRUE(text);
            for (char ch : *text)
                ASSERT_TRUE(ch == '\n' || (ch >= 0x20 && ch < 0x7f)) << "not plain ASCII";
            const Parsed p = Parse(key, *text);
            ASSERT_EQ(p.error, "");
            ASSERT_FALSE(p.parts.empty());

            double weights = 0;
            for (const Part& part : p.parts) {
                weights += part.weight;
                const double expectTotal = key == "spekpy" ? HeaderNumber(p, "fluence_per_mas")
                                                           : (p.parts.size() == 1 ? 1.0 : part.weight);
                EXPECT_NEAR(PartTotal(part), expectTotal, expectTotal * (part.kind == Part::Linear ? 2e-3 : 1e-7));
                const double fileUnit = KeVPerFileUnit(key);
                for (std::size_t k = 0; k < part.x.size(); ++k) {
                    if (k > 0) {
                        ASSERT_LT(part.x[k - 1], part.x[k]) << "at " << k;
                    }
                    ASSERT_GT(part.x[k], 0);
                    // In the file's unit the grid's energies are 0.5 .. 150 keV.
                    const double inFile = part.x[k] / fileUnit;
                    ASSERT_GE(inFile, 0.5 / fileUnit * 0.999);
                    ASSERT_LE(inFile, 150 / fileUnit * 1.001);
                }
                EXPECT_LE(part.x.back(), kVp + 1e-9);
                for (double w : part.w)
                    EXPECT_GE(w, 0);
            }
            EXPECT_NEAR(weights, 1, 1e-7);

            // Slot by slot, the file holds the spectrum: a half-bin or centre/edge slip moves
            // every bin to another slot.
            const Grid back = SlotContents(p);
            for (int i = 1; i <= kBinCount; ++i)
                ASSERT_NEAR(back[i], e.spectrum[i], 2e-8 + 2e-3 * e.spectrum[i]) << "slot " << i;

            if (key == "gate-spectrum")
                continue;  // GATE reads every line of this file as data: it holds no header.
            const std::string all = std::accumulate(p.header.begin(), p.header.end(), std::string(),
                                                    [](std::string a, const std::string& b) { return a + b + "\n"; });
            EXPECT_NE(all.find("sha256 " + t.found.attenuation.sha256), std::string::npos);
            EXPECT_NE(all.find("sha256 " + t.found.output.sha256), std::string::npos);
            EXPECT_NE(all.find("  kv = " + std::string(c.kv) + " kV"), std::string::npos);
            EXPECT_NE(all.find("  cu = " + std::string(c.cu) + " mm"), std::string::npos);
            EXPECT_NE(all.find("  rectifier = " + std::to_string(c.rectifier)), std::string::npos);
            EXPECT_NE(all.find("exposure source = 2"), std::string::npos);
            EXPECT_NE(all.find("clipped at the kVp"), std::string::npos);

            // Fluence times the spectrum's mean mu_en/rho(air) E is the air kerma: 1 keV/g is
            // 1.602e-13 Gy with the program's 1.602e-16 J per keV.
            double kermaPerFluence = 0;
            for (int i = 1; i <= kBinCount; ++i)
                kermaPerFluence += back[i] * t.Mu().MuEnAir[i] * 0.5 * i * 1.602e-13;
            const double fluence = HeaderNumber(p, "fluence_per_mas");
            const double kerma = HeaderNumber(p, "air_kerma_per_mas");
            EXPECT_NEAR(fluence * kermaPerFluence, kerma, 1e-4 * kerma)
                << fluence << " cm^-2 x " << kermaPerFluence << " Gy cm^2 against " << kerma << " Gy";
            EXPECT_NEAR(HeaderNumber(p, "air_kerma_per_fluence"),
                        kermaPerFluence, 1e-4 * kermaPerFluence);
            const double mAs = std::atof(c.mas);
            EXPECT_NEAR(fluence * mAs, HeaderNumber(p, "fluence"), 1e-12 * fluence * mAs);
            EXPECT_EQ(HeaderNumber(p, "hvl1_mm_al"), q->hvl1MmAl);
            EXPECT_EQ(HeaderNumber(p, "hvl2_mm_al"), q->hvl2MmAl);
        }
    }
}

struct Sampled {
    double meanKeV = 0;
    double meanError = 0;  // standard error of the mean, keV
    double hvl1 = 0;       // mm Al
    double hvl1Error = 0;  // from 20 batches, mm Al
};

// Draws 10^6 energies from the file by its code's rule, puts each into the slot whose bin holds
// it, and computes the beam quality of the result with the program's routine.
Sampled SampleFile(const Parsed& p, std::uint64_t seed)
{
    constexpr int kBatches = 20;
    constexpr int kPerBatch = 50000;
    const AttenuationTables& mu = Shipped().Mu();
    std::vector<Sampler> samplers;
    std::vector<double> partCdf;
    double c = 0;
    for (const Part& part : p.parts) {
        samplers.emplace_back(part);
        partCdf.push_back(c += part.weight);
    }
    Grid total{};
    double sum = 0, sumSq = 0;
    std::vector<double> hvls;
    for (int b = 0; b < kBatches; ++b) {
        Grid batch{};
        for (int k = 0; k < kPerBatch; ++k) {
            const double u = Uniform(seed) * c;
            const std::size_t j = std::min<std::size_t>(std::upper_bound(partCdf.begin(), partCdf.end(), u) - partCdf.begin(),
                                                        samplers.size() - 1);
            const double E = samplers[j].Draw(seed);
            sum += E;
            sumSq += E * E;
            const long slot = std::lround(std::floor(E / kBinWidthKeV + 0.5));
            if (slot >= 1 && slot <= kBinCount)
                batch[slot] += 1;
        }
        for (int i = 1; i <= kBinCount; ++i)
            total[i] += batch[i];
        hvls.push_back(ComputeBeamQuality(batch, mu.MuEnAir, mu.MuAl)->hvl1MmAl);
    }
    const double n = static_cast<double>(kBatches) * kPerBatch;
    Sampled s;
    s.meanKeV = sum / n;
    s.meanError = std::sqrt((sumSq / n - s.meanKeV * s.meanKeV) / n);
    s.hvl1 = ComputeBeamQuality(total, mu.MuEnAir, mu.MuAl)->hvl1MmAl;
    const double m = std::accumulate(hvls.begin(), hvls.end(), 0.0) / kBatches;
    double var = 0;
    for (double h : hvls)
        var += (h - m) * (h - m);
    s.hvl1Error = std::sqrt(var / (kBatches - 1) / kBatches);
    return s;
}

// Sampling round trip: the beam drawn from each file by its code's rule has the OK's mean
// energy and HVL1 within five standard errors.
TEST(SpectrumExport, SamplingEachFileGivesTheBeamQualityOfTheOk)
{
    for (const Case& c : {kCases[0], kCases[2]}) {
        std::optional<BeamQuality> q;
        const SpectrumExport e = ExportOf(c, &q);
        ASSERT_TRUE(q);
        std::uint64_t seed = 12345;
        for (const SpectrumFormat& f : kSpectrumFormats) {
            const std::string key(f.key);
            SCOPED_TRACE(std::string(c.name) + " " + key);
            const Parsed p = Parse(key, *ExportSpectrum(e, key));
            ASSERT_EQ(p.error, "");
            const Sampled s = SampleFile(p, seed++);
            EXPECT_NEAR(s.meanKeV, q->meanEnergyKeV, 5 * s.meanError)
                << "sampled " << s.meanKeV << " keV, the OK's " << q->meanEnergyKeV << " keV";
            EXPECT_NEAR(s.hvl1, q->hvl1MmAl, 5 * s.hvl1Error)
                << "sampled " << s.hvl1 << " mm Al, the OK's " << q->hvl1MmAl << " mm Al";
            // The errors are small enough to see a half-bin slip of 0.25 keV.
            EXPECT_LT(5 * s.meanError, 0.1);
        }
    }
}

// The round trip sees the slips it is there for: the same file read with its edges taken as
// centres (half a bin up), or with keV read as MeV.
TEST(SpectrumExport, SamplingSeesAHalfBinSlip)
{
    std::optional<BeamQuality> q;
    const SpectrumExport e = ExportOf(kCases[0], &q);
    Parsed p = Parse("egsnrc", *ExportSpectrum(e, "egsnrc"));
    ASSERT_EQ(p.error, "");
    for (double& x : p.parts[0].x)
        x += 0.25;
    const Sampled s = SampleFile(p, 99);
    EXPECT_GT(std::fabs(s.meanKeV - q->meanEnergyKeV), 10 * s.meanError) << s.meanKeV << " " << q->meanEnergyKeV;
}

// The K lines of the lines form are the lines the model adds: their share of the spectrum
// rises with the voltage above 70 kV and there are none below.
TEST(SpectrumExport, KLinesAreTheModelsLines)
{
    for (const Case& c : kCases) {
        const SpectrumExport e = ExportOf(c);
        const std::array<int, 4> slots{116, 119, 134, 138};
        for (int i = 2; i <= kBinCount; ++i) {
            const bool line = std::find(slots.begin(), slots.end(), i) != slots.end();
            if (!line || e.settings.kVp <= 70) {
                EXPECT_EQ(e.lineFraction[i], 0) << c.name << " slot " << i;
            }
        }
        if (e.settings.kVp > 70) {
            // A line's slot holds the continuum its neighbours hold, plus the line.
            for (int i : slots) {
                const double continuum = 0.5 * (e.spectrum[i - 1] + e.spectrum[i + 1]);
                EXPECT_NEAR(e.spectrum[i] * (1 - e.lineFraction[i]), continuum, 0.02 * continuum)
                    << c.name << " slot " << i;
            }
        }
    }
}

TEST(SpectrumExport, RowFileNames)
{
    const struct {
        const char* pattern;
        std::size_t row, rows;
        const char* name;
    } cases[] = {
        {"out-{}.mac", 7, 120, "out-007.mac"},
        {"out.mac", 7, 12, "out-07.mac"},
        {"dir.v2/spectrum", 3, 3, "dir.v2/spectrum-3"},
        {"{}", 10, 10, "10"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RowFileName(c.pattern, c.row, c.rows), c.name) << c.pattern;
}

}  // namespace
