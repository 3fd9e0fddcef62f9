/*
 * Turns the text of a two-column spectrum file into a unit-sum spectrum on the 0.5 keV grid and
 * its beam quality. ImportSpectrum chains the steps: ReadSpectrumTable parses lines into energies
 * in keV and values, SpectrumOnGrid spreads those over the slots, and ComputeBeamQuality works on
 * the normalised result. Each step hands back either a value or a Japanese message, and the first
 * refusal ends the import. No state outlives a call.
 */
#include "spectrumimport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "messages.h"

namespace tavolin {

namespace {

// The grid's lower and upper ends, keV: slot 1 starts a quarter keV above 0, slot 300 ends a
// quarter keV above 150.
constexpr double kGridLowKeV = 0.5 * kBinWidthKeV;
constexpr double kGridHighKeV = BinEnergy(kBinCount) + 0.5 * kBinWidthKeV;

// A whole token as a number, in the C locale's notation.
bool ReadNumber(std::string_view token, double& d)
{
#if defined(__wasi__) && !defined(__cpp_lib_to_chars)
    // The WebAssembly build's standard library has no from_chars for double; the WASI C
    // library's strtod reads "." whatever the locale.
    const std::string s(token);
    char* end = nullptr;
    d = std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size();
#else
    // Success needs the whole token consumed, so "12abc" is no number. "inf" and "nan" do read as
    // numbers here, which is why the callers' finiteness checks matter.
    const auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), d);
    return ec == std::errc() && ptr == token.data() + token.size();
#endif
}

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '\r'; }

// The numbers at the start of a line, as far as they read.
std::vector<double> LeadingNumbers(std::string_view line)
{
    std::vector<double> v;
    std::size_t k = 0;
    // A run of separators counts as one, so "10, 3" and "10 3" both give 10 and 3.
    while (k < line.size()) {
        while (k < line.size() && IsSeparator(line[k]))
            ++k;
        if (k == line.size())
            break;
        std::size_t end = k;
        while (end < line.size() && !IsSeparator(line[end]))
            ++end;
        std::string_view token = line.substr(k, end - k);
        // from_chars takes a minus sign but no plus sign, so "+5" would otherwise be refused.
        if (!token.empty() && token[0] == '+')
            token.remove_prefix(1);
        double d = 0;
        // Stops instead of skipping the token, so that a later column can't slide into the place
        // of an unreadable one.
        if (!ReadNumber(token, d))
            break;
        v.push_back(d);
        k = end;
    }
    return v;
}

bool StartsWithNumber(std::string_view line)
{
    const std::size_t k = line.find_first_not_of(" \t");
    return k != std::string_view::npos && !LeadingNumbers(line.substr(k)).empty();
}

// The refusal of a line of the file, from 1.
std::string LineRefusal(MessageCode code, int line, std::vector<MessageArg> args = {})
{
    args.insert(args.begin(), Arg("line", std::to_string(line)));
    return Message(code, std::move(args)).Japanese();
}

}  // namespace

SpectrumTableResult ReadSpectrumTable(std::string_view text, double keVPerUnit)
{
    SpectrumTable t;
    int lineNumber = 0;
    bool seenData = false;
    bool seenHeader = false;
    std::size_t pos = 0;
    // `<=` lets empty text, or the empty piece after a final newline, pass through once as a blank
    // line. On the last line `end` is text.size(), so `pos` moves past it and the loop ends on the
    // `continue` paths too.
    while (pos <= text.size()) {
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string_view::npos) {
            if (end == text.size())
                break;
            continue;
        }
        line.remove_prefix(first);
        if (line[0] == '#') {
            // SpekPy's export names its units: the second column is per keV.
            if (line.find("Spectrum Units") != std::string_view::npos && line.find("keV^-1") != std::string_view::npos)
                t.stated = FluenceColumn::PerKeV;
            continue;
        }
        if (!StartsWithNumber(line)) {
            // One header line at most, and only ahead of the data; comments and blank lines may
            // precede it. A second line of words is refused.
            if (!seenData && !seenHeader) {
                seenHeader = true;
                continue;
            }
            return {std::nullopt, LineRefusal(MessageCode::SpectrumLineNotANumber, lineNumber,
                                                {QuotedArg("text", line.substr(0, line.find_last_not_of(" \t\r") + 1))})};
        }
        const std::vector<double> v = LeadingNumbers(line);
        if (v.size() < 2)
            return {std::nullopt, LineRefusal(MessageCode::SpectrumLineTwoNumbersNeeded, lineNumber)};
        const double E = v[0] * keVPerUnit;
        // The negated comparison also refuses NaN.
        if (!std::isfinite(E) || !(E > 0))
            return {std::nullopt, LineRefusal(MessageCode::SpectrumLineEnergyNotPositive, lineNumber)};
        if (!std::isfinite(v[1]) || v[1] < 0)
            return {std::nullopt, LineRefusal(MessageCode::SpectrumLineFluenceNegative, lineNumber)};
        // Equal energies are refused as well: bin edges lie halfway between neighbours, so the
        // order must be strict.
        if (!t.energiesKeV.empty() && !(E > t.energiesKeV.back()))
            return {std::nullopt, LineRefusal(MessageCode::SpectrumLineEnergyNotAscending, lineNumber)};
        t.energiesKeV.push_back(E);
        t.values.push_back(v[1]);
        seenData = true;
        if (end == text.size())
            break;
    }
    if (t.energiesKeV.empty())
        return {std::nullopt, Message(MessageCode::SpectrumNoDataLine).Japanese()};
    return {t, ""};
}

GridResult SpectrumOnGrid(const std::vector<double>& E, const std::vector<double>& values, FluenceColumn column)
{
    const std::size_t n = E.size();
    if (n == 0 || values.size() != n)
        return {std::nullopt, Message(MessageCode::SpectrumNoData).Japanese()};
    // Checked again because this function can be called with columns that did not come from
    // ReadSpectrumTable.
    for (std::size_t k = 0; k < n; ++k) {
        if (!(E[k] > 0) || !std::isfinite(E[k]) || (k > 0 && !(E[k] > E[k - 1])))
            return {std::nullopt, Message(MessageCode::SpectrumEnergiesNotAscending).Japanese()};
        if (!(values[k] >= 0) || !std::isfinite(values[k]))
            return {std::nullopt, Message(MessageCode::SpectrumFluenceNegative).Japanese()};
        // A zero value above 150 keV is let through, as it adds no photons; its energy still sets
        // the upper edge of the bin before it.
        if (E[k] > BinEnergy(kBinCount) && values[k] > 0)
            return {std::nullopt, Message(MessageCode::SpectrumEnergyAbove150, {Arg("energy", std::to_string(E[k]))}).Japanese()};
    }
    Grid g{};
    for (std::size_t k = 0; k < n; ++k) {
        // Energies 10, 12 and 16 keV give the bins 9 to 11, 11 to 14 and 14 to 18 keV.
        const double below = k > 0 ? 0.5 * (E[k] - E[k - 1]) : (n > 1 ? 0.5 * (E[1] - E[0]) : 0.5 * kBinWidthKeV);
        const double above = k + 1 < n ? 0.5 * (E[k + 1] - E[k]) : below;
        double lo = E[k] - below;
        double hi = E[k] + above;
        // The width is taken before the clipping below, so a per-keV value counts its full bin.
        const double content = column == FluenceColumn::PerKeV ? values[k] * (hi - lo) : values[k];
        if (content == 0)
            continue;
        // The grid holds nothing below its first slot or above its last: a bin that reaches
        // beyond keeps its content on the part within.
        lo = std::max(lo, kGridLowKeV);
        hi = std::min(hi, kGridHighKeV);
        // Nothing of the bin is left on the grid, so its content goes whole to the nearest slot.
        // With energies 0.1 and 0.2 keV the first bin is 0.05 to 0.15 keV, and slot 1 takes it.
        if (!(hi > lo)) {
            const int slot = std::clamp(static_cast<int>(std::lround(E[k] / kBinWidthKeV)), 1, kBinCount);
            g[slot] += content;
            continue;
        }
        // A bin from 9 to 11 keV gives slots 18 to 22: the outer two overlap it by 0.25 keV and
        // get 1/8 of the content each, the inner three get 1/4 each.
        const int first = std::max(1, static_cast<int>(std::floor((lo + 0.5 * kBinWidthKeV) / kBinWidthKeV)));
        const int last = std::min(kBinCount, static_cast<int>(std::floor((hi + 0.5 * kBinWidthKeV) / kBinWidthKeV)));
        for (int i = first; i <= last; ++i) {
            const double overlap = std::min(hi, BinEnergy(i) + 0.5 * kBinWidthKeV) -
                                   std::max(lo, BinEnergy(i) - 0.5 * kBinWidthKeV);
            // When `hi` falls on a slot edge, `last` is the slot beyond it with no overlap.
            // Dividing by the clipped width keeps the shares summing to the whole content.
            if (overlap > 0)
                g[i] += content * overlap / (hi - lo);
        }
    }
    double total = 0;
    for (int i = 1; i <= kBinCount; ++i)
        total += g[i];
    // Refuses an all-zero table, and a sum that overflowed to infinity, before the division.
    if (!(total > 0) || !std::isfinite(total))
        return {std::nullopt, Message(MessageCode::SpectrumNoPhotons).Japanese()};
    for (int i = 1; i <= kBinCount; ++i)
        g[i] /= total;
    return {g, ""};
}

ImportResult ImportSpectrum(std::string_view text, const AttenuationTables& tables, double keVPerUnit,
                            std::optional<FluenceColumn> column)
{
    SpectrumTableResult read = ReadSpectrumTable(text, keVPerUnit);
    if (!read.table)
        return {std::nullopt, read.error};
    ImportedSpectrum s;
    s.table = std::move(*read.table);
    // The caller's choice outranks the file's own statement, and per bin is the fallback.
    s.column = column ? *column : s.table.stated.value_or(FluenceColumn::PerBin);
    GridResult grid = SpectrumOnGrid(s.table.energiesKeV, s.table.values, s.column);
    if (!grid.spectrum)
        return {std::nullopt, grid.error};
    s.spectrum = *grid.spectrum;
    // The import counts as successful whether or not `quality` ends up holding a value.
    s.quality = ComputeBeamQuality(s.spectrum, tables.MuEnAir, tables.MuAl);
    return {s, ""};
}

}  // namespace tavolin
