/*
 * Turns a computed OK into a source spectrum file for one of several radiation transport codes.
 * MakeSpectrumExport gathers the settings, spectrum, K-line shares and figures in one
 * SpectrumExport; ExportSpectrum then cuts the spectrum to bins, builds the header and calls the
 * writer of the chosen format. The writers differ in the energy unit, in whether a value is a
 * probability or a density, and in whether bins are given by edges, lower ends or centres. Several
 * read the first or last bin without a test, so the empty case has to be settled before they run.
 */
#include "spectrumexport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "emissionkernel.h"
#include "figuretable.h"
#include "physicalconstants.h"
#include "resultformat.h"
#include "spectrummodel.h"
#include "version.h"

namespace tavolin {

namespace {

// Half the slot width: a bin reaches this far either side of its centre, keV.
constexpr double kHalfBinKeV = kBinWidthKeV / 2;

// The rectifier types in words for a header that has to stay ASCII (MCNP and Fortran readers),
// by ModelledRectifierType.
constexpr std::array<std::string_view, 4> kRectifierWords{"", "constant potential", "three-phase 12-pulse",
                                                          "single-phase full-wave"};

std::string Printf(const char* format, double v)
{
    std::array<char, 64> buf{};
    std::snprintf(buf.data(), buf.size(), format, v);
    return buf.data();
}

// An energy: enough digits for any edge of the grid or a kVp typed with several decimals.
std::string Energy(double v) { return Printf("%.10g", v); }
// A probability or density: nine significant digits, far below any sampling error.
std::string Weight(double v) { return Printf("%.8e", v); }

constexpr double MeV(double keV) { return keV / 1000; }
constexpr double eV(double keV) { return keV * 1000; }

// A box text as typed when it is plain printable ASCII, else the value the calculation used.
std::string AsciiOr(const std::string& text, double value)
{
    // A byte of a UTF-8 character beyond ASCII fails this test whether char is signed or not: it
    // is either negative or at least 0x80. Full-width digits are therefore replaced by the value
    // passed in.
    const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return c >= 0x20 && c < 0x7f;
    });
    return plain ? text : FormatShortest(value);
}

// What the numbers of each format are, for its header, a line each.
std::vector<std::string> ColumnsOf(std::string_view key)
{
    if (key == "egsnrc")
        return {"line 2: NBIN, EMIN (lower edge of the first bin, MeV), MODE 0 (histogram)",
                "then per bin: upper edge (MeV), probability of the bin"};
    if (key == "mcnp")
        return {"SI1 H: bin boundaries (MeV)", "SP1 D: 0 for the lower boundary, then the probability of each bin"};
    if (key == "mcnp-lines")
        return {"SI1 S 2 3, SP1: the weights of the continuum and of the K lines",
                "distribution 2: the continuum as a histogram (H, boundaries in MeV)",
                "distribution 3: the four K lines (L, MeV)"};
    if (key == "geant4-user")
        return {"/gps/hist/point: upper edge (MeV), photons in the bin;",
                "the first point is the lower edge of the first bin, with weight 0"};
    if (key == "geant4-arb" || key == "gate")
        return {"points: bin centre (MeV), photons per MeV (bin content / 0.5 keV),",
                "linear between points, zero one slot beyond each end"};
    if (key == "gate-spectrum")
        return {"line 1: mode 2 (histogram), lower edge of the first bin (MeV)",
                "then per bin: upper edge (MeV), photons per MeV in the bin"};
    if (key == "gate10")
        return {"spectrum_energy_bin_edges: N+1 bin edges (MeV)", "spectrum_weights: N bin probabilities"};
    if (key == "penelope" || key == "peneasy")
        return {"per bin: lower end (eV), probability of the bin;",
                "the last line: upper end of the last bin, probability -1"};
    if (key == "topas")
        return {"Discrete: each bin's photons at its centre (MeV),", "weights: probabilities of the bins"};
    // Whatever key is not tested above gets the SpekPy columns. A new format needs its own branch
    // here as well as in ExportSpectrum, or it is described as this one.
    return {"energy (keV, bin centre); photons per keV per cm^2 at 1 m per mAs",
            "(bin content / 0.5 keV); the K-line part of it"};
}

// The header, line by line, without the comment mark.
std::vector<std::string> HeaderLines(const SpectrumExport& e, const SpectrumFormat& format)
{
    const OkInputs& p = e.record.from;
    std::vector<std::string> h;
    h.push_back("Tavolin " + std::string(kVersion) + ": X-ray photons at 1 m from the focus, W target");
    h.push_back("format: " + std::string(format.name));
    for (const DataFileRecord& f : e.dataFiles) {
        h.push_back("data file " + f.name);
        h.push_back("  sha256 " + f.sha256);
        if (!f.path.empty())
            h.push_back("  path " + f.path);
    }
    h.push_back("inputs, as the calculation used them:");
    for (const InputField& f : kInputFields)
        if (Given(f, p.texts[Index(f.box)]))
            h.push_back("  " + std::string(f.key) + " = " +
                        AsciiOr(p.texts[Index(f.box)], SettingValue(e.settings, f.box)) + " " + std::string(f.unit));
    const int type = ModelledRectifierType(p.rectifierType);
    h.push_back("  rectifier = " + std::to_string(p.rectifierType) + " (" + std::string(kRectifierWords[type]) + ")");
    if (p.exposureSource == 1)
        h.push_back("  exposure source = 1 (measured value" +
                    (p.measured ? ", entered as " + AsciiOr(p.MeasuredText(), p.exposureAt1m) : std::string()) +
                    ")");
    else
        h.push_back("  exposure source = 2 (typical tube output table)");
    h.push_back("  exposure at 1 m = " + FormatShortest(p.exposureAt1m) + " C/kg");
    h.push_back("bins: slot i of the 0.5 keV grid is the bin centred on E = 0.5*i keV,");
    h.push_back("  from E-0.25 to E+0.25 keV, the top edge clipped at the kVp (" + FormatShortest(e.settings.kVp) + " kV);");
    h.push_back("  slots below 1e-12 of the peak at either end are left out");
    const std::vector<std::string> columns = ColumnsOf(format.key);
    for (std::size_t k = 0; k < columns.size(); ++k)
        h.push_back((k == 0 ? "columns: " : "  ") + columns[k]);
    const Quantities& q = e.record.quantities;
    const double mAs = e.settings.mAs;
    const auto perMas = [mAs](double v) { return mAs > 0 ? FormatShortest(v / mAs) : std::string("n/a"); };
    h.push_back("figures of the OK, at 1 m from the focus, free in air, for " + FormatShortest(mAs) + " mAs:");
    for (const FigureField& f : kFigures) {
        const auto& v = e.figures[Index(f.figure)];
        if (f.kind == FigureKind::Source || !v)
            continue;
        h.push_back("  " + std::string(f.key) + " = " + FormatShortest(*v) + (f.unit.empty() ? "" : " ") +
                    std::string(f.unit) + " (" + std::string(f.captionEn) + ")");
    }
    h.push_back("per mAs, and per photon:");
    h.push_back("  fluence_per_mas = " + perMas(q.fluence) + " cm^-2 mAs^-1");
    h.push_back("  air_kerma_per_mas = " + perMas(q.airKerma) + " Gy mAs^-1");
    h.push_back("  air_kerma_per_fluence = " + FormatShortest(e.kermaPerFluence) + " Gy cm^2");
    h.push_back("    (the spectrum's mean of mu_en/rho(air) * E)");
    h.push_back("Gy per mAs = Gy per source photon x source photons per mAs, where");
    h.push_back("  source photons per mAs = photon fluence per mAs x field area at 1 m");
    h.push_back("  (cm^2); a point source into W sr: fluence per mAs x W x 1e4 cm^2");
    return h;
}

// The header's lines with a comment mark, each within 80 columns (MCNP reads no further): a
// longer line goes on over indented lines, broken at a blank where there is one.
std::string Commented(const std::vector<std::string>& lines, std::string_view mark)
{
    constexpr std::size_t kColumns = 80;
    const std::size_t width = kColumns - mark.size();
    std::string text;
    for (const std::string& line : lines) {
        std::string rest = line;
        std::string indent;
        // The length that counts is the mark, the indent and the text together. With the mark "c "
        // a line has 78 columns for its text, and 74 once the four-blank indent applies.
        while (indent.size() + rest.size() > width) {
            const std::size_t room = width - indent.size();
            std::size_t cut = rest.rfind(' ', room);
            // A blank at index room still counts, since the piece before it is exactly room
            // characters long. With no blank, or only the leading ones of the line, the piece is
            // cut at full width; that also keeps cut above 0, so each pass shortens rest and the
            // loop ends.
            if (cut == std::string::npos || cut == 0 || rest.find_first_not_of(' ') >= cut)
                cut = room;
            text += std::string(mark) + indent + rest.substr(0, cut) + "\n";
            rest = rest.substr(rest[cut] == ' ' ? cut + 1 : cut);
            indent = "    ";
        }
        text += std::string(mark) + indent + rest + "\n";
    }
    return text;
}

// Points of the linear form: the bin centres with photons per unit energy (keV^-1), and a zero
// point one slot beyond each end where that is within 0.5 keV .. kVp.
std::vector<std::pair<double, double>> LinearPoints(const std::vector<SpectrumBin>& bins, double kVp)
{
    std::vector<std::pair<double, double>> points;
    if (bins.empty())
        return points;
    const double below = bins.front().centreKeV - kBinWidthKeV;
    if (below > 0)
        points.emplace_back(below, 0.0);
    for (const SpectrumBin& b : bins)
        points.emplace_back(b.centreKeV, b.probability / kBinWidthKeV);
    // With a tube voltage of 80 kV a last centre at 79.5 keV gets a zero at 80, while one at 80
    // gets none, because a point at 80.5 would give photons above the tube voltage.
    const double above = bins.back().centreKeV + kBinWidthKeV;
    if (above <= kVp)
        points.emplace_back(above, 0.0);
    return points;
}

// Cards of an MCNP input: a name then numbers, wrapped before column 80, continued on lines that
// start with five blanks.
std::string McnpCard(const std::string& name, const std::vector<std::string>& values)
{
    std::string text = name;
    std::size_t lineStart = 0;
    for (const std::string& v : values) {
        // lineStart is where the current line begins in text, so the difference is the length so
        // far; the 1 is for the blank. The break falls between values, so no number is split over
        // two lines.
        if (text.size() - lineStart + 1 + v.size() > 78) {
            text += "\n";
            lineStart = text.size();
            text += "     ";
        }
        text += " " + v;
    }
    return text + "\n";
}

std::string Egsnrc(const SpectrumExport& e, const std::vector<SpectrumBin>& bins, const std::vector<std::string>& header)
{
    // The reader takes line 1 as the title and then exactly NBIN pairs; what follows the data is
    // never read, so the full header goes there.
    std::string t = "Tavolin " + std::string(kVersion) + " " + FormatShortest(e.settings.kVp) + " kV W " +
                    FormatShortest(e.settings.angleDeg) + " deg, photons per bin at 1 m (notes after the data)\n";
    t += std::to_string(bins.size()) + ", " + Energy(MeV(bins.front().lowKeV)) + ", 0\n";
    for (const SpectrumBin& b : bins)
        t += Energy(MeV(b.highKeV)) + ", " + Weight(b.probability) + "\n";
    return t + Commented(header, "# ");
}

// Needs at least one bin. There are as many entries on SP as on SI because the first boundary
// takes a 0. With keep, each probability is multiplied by that slot's share and the sum can drop
// below 1; MCNP normalises a distribution itself, so only the shape matters here.
std::string McnpHistogram(int n, const std::vector<SpectrumBin>& bins, const Grid* keep)
{
    std::vector<std::string> edges{Energy(MeV(bins.front().lowKeV))};
    std::vector<std::string> probs{"0"};
    for (const SpectrumBin& b : bins) {
        edges.push_back(Energy(MeV(b.highKeV)));
        probs.push_back(Weight(keep ? b.probability * (*keep)[b.slot] : b.probability));
    }
    return McnpCard("SI" + std::to_string(n) + " H", edges) + McnpCard("SP" + std::to_string(n) + " D", probs);
}

std::string Mcnp(const std::vector<SpectrumBin>& bins, const std::vector<std::string>& header, bool lines)
{
    std::string t = Commented(header, "c ");
    double lineWeight = 0;
    std::vector<std::string> lineEnergies, lineWeights;
    Grid continuum{};
    // Splits each bin without losing photons: a bin of probability 0.03 with a line fraction of
    // 0.4 puts 0.012 on the line at its centre and leaves 0.018 in the histogram.
    for (const SpectrumBin& b : bins) {
        continuum[b.slot] = 1 - b.lineFraction;
        if (lines && b.lineFraction > 0) {
            lineWeight += b.probability * b.lineFraction;
            lineEnergies.push_back(Energy(MeV(b.centreKeV)));
            lineWeights.push_back(Weight(b.probability * b.lineFraction));
        }
    }
    // With no line weight, distribution 3 would have no entries, so the plain histogram is written
    // instead, under the number 1 that the source card names in both cases.
    if (!lines || lineWeight == 0) {
        if (lines)
            t += "c no K lines at this tube voltage: the whole spectrum is distribution 1\n";
        t += "c with your source card: SDEF PAR=2 ERG=D1 ...\n";
        return t + McnpHistogram(1, bins, nullptr);
    }
    t += "c with your source card: SDEF PAR=2 ERG=D1 ...\n";
    t += McnpCard("SI1 S", {"2", "3"});
    // The bin probabilities sum to 1, so what the lines do not take is the continuum. The order
    // must match the 2 and 3 of SI1.
    t += McnpCard("SP1", {Weight(1 - lineWeight), Weight(lineWeight)});
    t += McnpHistogram(2, bins, &continuum);
    t += McnpCard("SI3 L", lineEnergies);
    t += McnpCard("SP3 D", lineWeights);
    return t;
}

std::string Geant4User(const std::vector<SpectrumBin>& bins, const std::vector<std::string>& header)
{
    std::string t = Commented(header, "# ");
    t += "/gps/particle gamma\n/gps/ene/type User\n/gps/hist/type energy\n";
    t += "/gps/hist/point " + Energy(MeV(bins.front().lowKeV)) + " 0\n";
    for (const SpectrumBin& b : bins)
        t += "/gps/hist/point " + Energy(MeV(b.highKeV)) + " " + Weight(b.probability) + "\n";
    return t;
}

// Serves Geant4 and GATE, which take the same points under different command names: prefix is the
// command directory with its closing slash, and gate picks the names. The points are written
// before the interpolation command, which works on those already entered.
std::string Geant4Arb(const std::vector<SpectrumBin>& bins, double kVp, const std::vector<std::string>& header,
                      const std::string& prefix, bool gate)
{
    std::string t = Commented(header, "# ");
    if (gate) {
        t += "# the source: /gate/source/addSource xraytube gps (rename xraytube to yours)\n";
        t += prefix + "particle gamma\n" + prefix + "energytype Arb\n" + prefix + "histname arb\n";
    } else {
        t += prefix + "particle gamma\n" + prefix + "ene/type Arb\n" + prefix + "hist/type arb\n";
    }
    const std::string point = prefix + (gate ? "histpoint " : "hist/point ");
    // Per keV becomes per MeV by the factor 1000: a bin of probability 0.01 has 0.02 per keV and
    // is written as 20 per MeV.
    for (const auto& [keV, perKeV] : LinearPoints(bins, kVp))
        t += point + Energy(MeV(keV)) + " " + Weight(perKeV * 1000) + "\n";
    t += prefix + (gate ? "arbint Lin\n" : "hist/inter Lin\n");
    return t;
}

std::string GateSpectrumFile(const std::vector<SpectrumBin>& bins)
{
    // GATE reads every line after the first as a data pair, so this file cannot hold a comment.
    // Its histogram weighs each value by the bin's width: the values are densities, per MeV.
    std::string t = "2 " + Energy(MeV(bins.front().lowKeV)) + "\n";
    // The true width matters for a clipped top bin: a probability of 0.0001 between 79.75 and 80
    // keV is 0.4 per MeV, while the full 0.5 keV would give 0.2 and halve its share once the width
    // is multiplied back in.
    for (const SpectrumBin& b : bins)
        t += Energy(MeV(b.highKeV)) + " " + Weight(b.probability / MeV(b.highKeV - b.lowKeV)) + "\n";
    return t;
}

std::string PythonList(const std::vector<std::string>& values)
{
    std::string t = "[\n";
    // Six values go to a line: index 0, 6, 12 and so on open one with the indent, and index 5, 11
    // and so on end it. The last value gets no comma, and an empty list still comes out as valid
    // brackets.
    for (std::size_t k = 0; k < values.size(); ++k)
        t += (k % 6 == 0 ? "    " : " ") + values[k] + (k + 1 == values.size() ? "\n" : (k % 6 == 5 ? ",\n" : ","));
    return t + "]\n";
}

std::string Gate10(const SpectrumExport& e, const std::vector<SpectrumBin>& bins, const std::vector<std::string>& header)
{
    std::string t = Commented(header, "# ");
    std::vector<std::string> edges{Energy(MeV(bins.front().lowKeV))}, weights;
    for (const SpectrumBin& b : bins) {
        edges.push_back(Energy(MeV(b.highKeV)));
        weights.push_back(Weight(b.probability));
    }
    const double mAs = e.settings.mAs;
    const Quantities& q = e.record.quantities;
    t += "import opengate as gate\n\n";
    t += "MeV = gate.g4_units.MeV\n\n";
    t += "# photon fluence (cm^-2) and air kerma (Gy) per mAs at 1 m from the focus\n";
    // None keeps the assignment valid Python, where a quotient by 0 mAs would print as inf or nan,
    // which are not names Python knows by itself.
    t += "fluence_per_mas_at_1m = " + (mAs > 0 ? FormatShortest(q.fluence / mAs) : std::string("None")) + "\n";
    t += "air_kerma_per_mas_at_1m = " + (mAs > 0 ? FormatShortest(q.airKerma / mAs) : std::string("None")) + "\n\n";
    t += "spectrum_energy_bin_edges_MeV = " + PythonList(edges) + "\n";
    t += "spectrum_weights = " + PythonList(weights) + "\n\n";
    t += "def set_spectrum(source):\n";
    t += "    source.particle = \"gamma\"\n";
    t += "    source.energy.type = \"spectrum_histogram\"\n";
    t += "    source.energy.spectrum_energy_bin_edges = [e * MeV for e in spectrum_energy_bin_edges_MeV]\n";
    t += "    source.energy.spectrum_weights = spectrum_weights\n";
    return t;
}

std::string Penelope(const std::vector<SpectrumBin>& bins, const std::vector<std::string>& header)
{
    // A line whose keyword (columns 1-6) is blank is a comment to penmain.
    std::string t = Commented(header, "       ");
    t += "SKPAR  2        [Primary particles: 1=electron, 2=photon, 3=positron]\n";
    // The lines give lower ends only, so each bin ends where the next starts. The -1 line after
    // the loop is needed to close the last bin, and it marks the end of the table.
    for (const SpectrumBin& b : bins)
        t += "SPECTR " + Energy(eV(b.lowKeV)) + " " + Weight(b.probability) + "  [E bin: lower-end and total probability]\n";
    t += "SPECTR " + Energy(eV(bins.back().highKeV)) + " -1  [upper end of the last bin]\n";
    return t;
}

std::string PenEasy(const std::vector<SpectrumBin>& bins, const std::vector<std::string>& header)
{
    std::string t = Commented(header, "# ");
    t += "# Energy(eV)  Probability (of the bin starting there)\n";
    for (const SpectrumBin& b : bins)
        t += Energy(eV(b.lowKeV)) + " " + Weight(b.probability) + "\n";
    t += Energy(eV(bins.back().highKeV)) + " -1\n";
    return t;
}

std::string Topas(const std::vector<SpectrumBin>& bins, const std::vector<std::string>& header)
{
    std::string t = Commented(header, "# ");
    t += "# the source: rename XrayTube to yours\n";
    // TOPAS vectors begin with their length, so both get the same count, and one loop fills both
    // to keep each energy paired with its weight. Only the energies carry a unit.
    const std::string n = std::to_string(bins.size());
    std::string values, weights;
    for (const SpectrumBin& b : bins) {
        values += " " + Energy(MeV(b.centreKeV));
        weights += " " + Weight(b.probability);
    }
    t += "s:So/XrayTube/BeamParticle = \"gamma\"\n";
    t += "s:So/XrayTube/BeamEnergySpectrumType = \"Discrete\"\n";
    t += "dv:So/XrayTube/BeamEnergySpectrumValues = " + n + values + " MeV\n";
    t += "uv:So/XrayTube/BeamEnergySpectrumWeights = " + n + weights + "\n";
    return t;
}

std::string SpekPy(const SpectrumExport& e, const std::vector<SpectrumBin>& bins, std::vector<std::string> header)
{
    // The loader takes the bin width from the first two energies and multiplies every value by
    // it, so every value is the bin's content over 0.5 keV, the clipped top bin included.
    const double mAs = e.settings.mAs;
    const double fluence = e.record.quantities.fluence;
    const bool absolute = mAs > 0 && fluence > 0;
    // The probabilities sum to 1, so fluence per mAs times a probability is the photons of that
    // bin per mAs; divided by 0.5 keV, a share of 0.01 of 1e6 per cm^2 becomes 20000. Without a
    // positive mAs and fluence the scale stays 1, and the header gains a line that says so.
    const double scale = absolute ? fluence / mAs : 1;
    if (!absolute)
        header.push_back("no absolute fluence (mAs or fluence not positive): the values are relative, summing to 1 times 0.5 keV");
    std::vector<std::string> lines{"Header Begin"};
    lines.insert(lines.end(), header.begin(), header.end());
    lines.push_back("load with Spek.load_from_file(name, ';', z=100, mas=1)");
    lines.push_back("Spectrum Units: [keV], [Photons keV^-1 cm^-2], [Photons keV^-1 cm^-2]");
    lines.push_back("Header End: " + std::to_string(lines.size() + 1) + " lines");
    std::string t = Commented(lines, "# ");
    for (const SpectrumBin& b : bins) {
        const double perKeV = scale * b.probability / kBinWidthKeV;
        t += Energy(b.centreKeV) + ";" + Weight(perKeV) + ";" + Weight(perKeV * b.lineFraction) + "\n";
    }
    return t;
}

}  // namespace

const SpectrumFormat* FindSpectrumFormat(std::string_view key)
{
    for (const SpectrumFormat& f : kSpectrumFormats)
        if (f.key == key)
            return &f;
    return nullptr;
}

std::string SpectrumFormatKeys()
{
    std::string keys;
    for (const SpectrumFormat& f : kSpectrumFormats)
        keys += (keys.empty() ? "" : ", ") + std::string(f.key);
    return keys;
}

// Cuts the spectrum to a gapless run of bins whose probabilities sum to 1, apart from rounding.
// The list is empty when no slot from 2 up to the last emission bin holds a positive value, and
// callers must test for that.
std::vector<SpectrumBin> ExportBins(const Grid& spectrum, double kVp, const Grid& lineFraction)
{
    const int last = LastEmissionBin(kVp);
    double peak = 0;
    for (int i = 2; i <= last; ++i)
        peak = std::max(peak, spectrum[i]);
    // Far below any count a simulation reaches, and above what single-precision readers take.
    const double negligible = 1e-12 * peak;
    // Slot 0 is never visited, so 0 in lo can stand for nothing found yet. Only the ends are
    // trimmed: a slot below the limit between two larger ones is kept, because many of the formats
    // take the end of one bin as the start of the next.
    int lo = 0, hi = 0;
    for (int i = 2; i <= last; ++i) {
        if (spectrum[i] > negligible) {
            lo = lo == 0 ? i : lo;
            hi = i;
        }
    }
    std::vector<SpectrumBin> bins;
    if (lo == 0 || !(peak > 0))
        return bins;
    double total = 0;
    // Summed over the kept slots only, so that trimming does not leave the probabilities short of
    // 1. A negative slot counts as 0 here and in the probability below; the two must agree.
    for (int i = lo; i <= hi; ++i)
        total += spectrum[i] > 0 ? spectrum[i] : 0;
    for (int i = lo; i <= hi; ++i) {
        SpectrumBin b;
        b.slot = i;
        b.centreKeV = BinEnergy(i);
        b.lowKeV = b.centreKeV - kHalfBinKeV;
        // At 80 kV a bin centred on 80 keV runs from 79.75 to 80 and not to 80.25, so no photon is
        // sampled above the tube voltage.
        b.highKeV = std::min(b.centreKeV + kHalfBinKeV, kVp);
        b.probability = spectrum[i] > 0 ? spectrum[i] / total : 0;
        b.lineFraction = std::clamp(lineFraction[i], 0.0, 1.0);
        bins.push_back(b);
    }
    return bins;
}

// Gives the share of each slot's photons that comes from the K lines, at the target before any
// added filter. A filter thins both parts of a slot alike, so the share also holds for the
// filtered spectrum it is later combined with.
Grid KLineFractions(const TubeSettings& s, const Grid& MuW)
{
    // The lines are what the target emission adds to the bremsstrahlung alone, phase by phase.
    Grid line{}, all{}, phase{}, brem{};
    for (const RectifierPhase& p : RectifierPhases(s.rectifierType)) {
        const double V = p.voltageFraction * s.kVp;
        phase.fill(0);
        brem.fill(0);
        TargetEmission(V, s.cotA, MuW, phase);
        ThickTargetBremsstrahlung(V, s.cotA, MuW, brem);
        const int last = LastEmissionBin(V);
        for (int i = 2; i <= last; ++i) {
            // The phases are summed before dividing. With weights of 0.5, a phase of 10 with 6
            // from bremsstrahlung and one of 2 with 2 give 2 over 6, a third; averaging the two
            // shares would give 0.2.
            line[i] += p.weight * (phase[i] - brem[i]);
            all[i] += p.weight * phase[i];
        }
    }
    Grid fraction{};
    // Rounding can leave the difference slightly negative where a slot has no line; that becomes
    // 0, and a slot without photons is not divided.
    for (int i = 2; i <= kBinCount; ++i)
        fraction[i] = all[i] > 0 && line[i] > 0 ? std::clamp(line[i] / all[i], 0.0, 1.0) : 0;
    return fraction;
}

// Expects an OK that computed. The tables have to be the set it was computed with, or the line
// shares and the kerma per fluence would not belong to its spectrum.
SpectrumExport MakeSpectrumExport(const OkOutcome& ok, const DataFileSet& tables,
                                  std::vector<DataFileRecord> dataFiles)
{
    SpectrumExport e;
    e.record = ok.Record();
    e.settings = ok.settings;
    e.spectrum = ok.spectrum.spectrum;
    e.lineFraction = KLineFractions(ok.settings, tables.attenuation.MuW);
    e.quality = ok.quality;
    for (const FigureField& f : kFigures)
        e.figures[Index(f.figure)] = FigureValue(ok, f.figure);
    double k = 0;
    // Nothing here divides by the sum of the spectrum, so the result is a mean per photon as long
    // as the slots sum to 1.
    for (int i = 1; i <= kBinCount; ++i)
        k += e.spectrum[i] * tables.attenuation.MuEnAir[i] * BinEnergy(i);
    e.kermaPerFluence = k * kGrayPerKeVSquareCmPerGram;
    e.dataFiles = std::move(dataFiles);
    return e;
}

std::optional<std::string> ExportSpectrum(const SpectrumExport& e, std::string_view key)
{
    const SpectrumFormat* format = FindSpectrumFormat(key);
    if (!format)
        return std::nullopt;
    const std::vector<SpectrumBin> bins = ExportBins(e.spectrum, e.settings.kVp, e.lineFraction);
    if (bins.empty())
        return std::nullopt;
    const std::vector<std::string> header = HeaderLines(e, *format);
    const double kVp = e.settings.kVp;
    if (key == "egsnrc")
        return Egsnrc(e, bins, header);
    if (key == "mcnp")
        return Mcnp(bins, header, false);
    if (key == "mcnp-lines")
        return Mcnp(bins, header, true);
    if (key == "geant4-user")
        return Geant4User(bins, header);
    if (key == "geant4-arb")
        return Geant4Arb(bins, kVp, header, "/gps/", false);
    if (key == "gate")
        return Geant4Arb(bins, kVp, header, "/gate/source/xraytube/gps/", true);
    if (key == "gate-spectrum")
        return GateSpectrumFile(bins);
    if (key == "gate10")
        return Gate10(e, bins, header);
    if (key == "penelope")
        return Penelope(bins, header);
    if (key == "peneasy")
        return PenEasy(bins, header);
    if (key == "topas")
        return Topas(bins, header);
    return SpekPy(e, bins, header);
}

// Zeros pad the row number to the width of rows, so the names sort in row order: row 7 of 120
// becomes 007. The pattern "s{}.txt" gives "s007.txt" and "out/beam.txt" gives "out/beam-007.txt".
// Only the first {} is filled.
std::string RowFileName(const std::string& pattern, std::size_t row, std::size_t rows)
{
    std::string number = std::to_string(row);
    const std::size_t width = std::to_string(std::max<std::size_t>(rows, 1)).size();
    if (number.size() < width)
        number.insert(0, width - number.size(), '0');
    if (const auto at = pattern.find("{}"); at != std::string::npos)
        return pattern.substr(0, at) + number + pattern.substr(at + 2);
    const std::size_t slash = pattern.find_last_of('/');
    const std::size_t dot = pattern.find_last_of('.');
    // The dot must lie in the file name and not come straight after the slash: "runs.v2/beam" and
    // "runs/.beam" count as having no extension, so their number goes at the end.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1))
        return pattern.substr(0, dot) + "-" + number + pattern.substr(dot);
    return pattern + "-" + number;
}

}  // namespace tavolin
