#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "beamquality.h"
#include "datafiles.h"
#include "grid.h"

namespace tavolin {

// A measured or external spectrum brought onto the 0.5 keV grid, so that its beam quality is
// computed by the same routine as an OK's.

// What the second column of a spectrum holds.
enum class FluenceColumn {
    PerBin,  // photons (or any fluence) in the bin around each energy
    PerKeV,  // the same per keV of energy
};

// A spectrum as two columns: energies (keV, strictly increasing, positive) and non-negative
// fluence values.
struct SpectrumTable {
    std::vector<double> energiesKeV;
    std::vector<double> values;
    // What the file says its second column is (SpekPy's "Spectrum Units" line); nothing when
    // it does not say.
    std::optional<FluenceColumn> stated;
};

// A table, or why the text is not one.
struct SpectrumTableResult {
    std::optional<SpectrumTable> table;
    std::string error;  // in Japanese, with the line number
};

// Reads a spectrum file's text: "#" starts a comment line; blank lines are skipped; a first
// line that does not start with a number is a column header ("energy_keV,relative_fluence");
// each other line holds the energy and the fluence, separated by blanks, tabs, "," or ";", and
// further columns are ignored (SpekPy's characteristic part). `keVPerUnit` converts the file's
// energies to keV (1 for keV, 1000 for MeV, 0.001 for eV).
SpectrumTableResult ReadSpectrumTable(std::string_view text, double keVPerUnit = 1);

// A spectrum on the grid, or why there is none.
struct GridResult {
    std::optional<Grid> spectrum;  // normalised to unit sum
    std::string error;             // in Japanese
};

// The spectrum on the 0.5 keV grid. Each value stands for the bin around its energy, with its
// edges halfway to the neighbouring energies (the end bins as wide as their one neighbour's
// half-distance on both sides; a single energy, one slot wide); per-keV values are multiplied by
// that width. Each bin's content is spread evenly over the slots it overlaps (slot i from
// 0.5·i − 0.25 to 0.5·i + 0.25 keV), so a spectrum already on the grid maps onto itself.
// Refused when an energy is above 150 keV, the top of the grid, or nothing is left.
GridResult SpectrumOnGrid(const std::vector<double>& energiesKeV, const std::vector<double>& values,
                          FluenceColumn column);

// What a file's beam quality is computed from: the table read and the spectrum on the grid.
struct ImportedSpectrum {
    SpectrumTable table;
    FluenceColumn column = FluenceColumn::PerBin;  // as used
    Grid spectrum{};
    std::optional<BeamQuality> quality;
};

struct ImportResult {
    std::optional<ImportedSpectrum> imported;
    std::string error;  // in Japanese
};

// Reads a spectrum file and computes its beam quality with the attenuation tables. `column`
// says what the second column is; when it is not given, what the file states, else per bin.
ImportResult ImportSpectrum(std::string_view text, const AttenuationTables& tables, double keVPerUnit = 1,
                            std::optional<FluenceColumn> column = std::nullopt);

}  // namespace tavolin
