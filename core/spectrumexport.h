#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "beamquality.h"
#include "calculation.h"
#include "figuretable.h"
#include "grid.h"
#include "spectrumcsv.h"
#include "tubesettings.h"

namespace tavolin {

// The spectrum of one OK as the photon source of a Monte Carlo code, with a header that says
// what produced it and how to scale per-particle results to Gy per mAs.
//
// One bin convention for every format: slot i of the 0.5 keV grid is the bin centred on its
// energy E_i = 0.5·i keV, from E_i − 0.25 to E_i + 0.25 keV, with the top edge clipped at the
// kVp, so that no photon is above the tube voltage. A histogram format writes those edges; a
// point-wise format writes the centres, each with the bin's photons per unit energy (content
// over the 0.5 keV slot width), linear between points, and a zero point one slot beyond each
// end; a line format writes every bin's photons at its centre, as the calculation itself counts
// them. Slots holding less than 1e-12 of the peak at either end are left out. Energies are written in the unit the
// code reads: MeV (EGSnrc, MCNP, Geant4, GATE, TOPAS), eV (PENELOPE, penEasy), keV (SpekPy).

// One format a spectrum can be written in.
struct SpectrumFormat {
    std::string_view key;        // as --export and the Python module name it
    std::string_view name;       // as a save dialog lists it
    std::string_view extension;  // of the file name, without the dot
};

inline constexpr std::array<SpectrumFormat, 12> kSpectrumFormats{{
    {"egsnrc", "EGSnrc .spectrum (histogram, upper edges, MeV)", "spectrum"},
    {"mcnp", "MCNP SI/SP cards (histogram, MeV)", "mcnp"},
    {"mcnp-lines", "MCNP SI/SP cards (continuum histogram + K lines, MeV)", "mcnp"},
    {"geant4-user", "Geant4 GPS macro (User histogram, upper edges, MeV)", "mac"},
    {"geant4-arb", "Geant4 GPS macro (Arb points, bin centres, Lin, MeV)", "mac"},
    {"gate", "GATE 9 macro (GPS Arb points, Lin, MeV)", "mac"},
    {"gate-spectrum", "GATE 9 UserSpectrum file (histogram, MeV)", "txt"},
    {"gate10", "GATE 10 Python (spectrum_histogram, MeV)", "py"},
    {"penelope", "PENELOPE penmain SPECTR lines (lower ends, eV)", "in"},
    {"peneasy", "penEasy spectrum file (lower ends, eV)", "spc"},
    {"topas", "TOPAS parameters (Discrete, bin centres, MeV)", "txt"},
    {"spekpy", "SpekPy text (mid-bin keV, photons keV^-1 cm^-2 per mAs at 1 m)", "spk"},
}};

// The format of a key; nothing for a key that names none.
const SpectrumFormat* FindSpectrumFormat(std::string_view key);

// The keys, comma separated, for a message that lists them.
std::string SpectrumFormatKeys();

// One bin of the convention above.
struct SpectrumBin {
    int slot = 0;
    double lowKeV = 0;
    double centreKeV = 0;
    double highKeV = 0;        // clipped at the kVp
    double probability = 0;    // of the bin, the exported bins summing to 1
    double lineFraction = 0;   // part of the bin's photons that are K lines, 0..1
};

// The bins of a finished spectrum (slot i at 0.5·i keV, any positive scale) from the first to
// the last slot above 1e-12 of the peak, up to 2·kVp; `lineFraction` by slot (all zero: no lines).
std::vector<SpectrumBin> ExportBins(const Grid& spectrum, double kVp, const Grid& lineFraction);

// The part of each slot of the finished spectrum that is K-line emission, 0..1: the lines'
// share of the tube emission averaged over the rectifier's phases, which filtration does not
// change within a slot. Zero where there are no lines (70 kV and below).
Grid KLineFractions(const TubeSettings& settings, const Grid& MuW);

// A data file as the header names it.
struct DataFileRecord {
    std::string name;
    std::string path;
    std::string sha256;
};

// Everything a spectrum file holds, from one computed OK.
struct SpectrumExport {
    OkRecord record;  // boxes after correction, options, exposure, results
    TubeSettings settings;
    Grid spectrum{};       // finished photon spectrum, unit sum
    Grid lineFraction{};   // KLineFractions
    std::optional<BeamQuality> quality;
    std::array<std::optional<double>, kFigureCount> figures{};  // FigureValue of each, by Index(Figure)
    double kermaPerFluence = 0;  // air kerma per photon fluence of the spectrum, Gy cm^2
    std::vector<DataFileRecord> dataFiles;
};

// The export of a computed OK (`ok.Computed()`), with the tables it used and where they
// were read from.
SpectrumExport MakeSpectrumExport(const OkOutcome& ok, const DataFileSet& tables,
                                  std::vector<DataFileRecord> dataFiles);

// The file's text in a format, lines ending in "\n"; nothing for an unknown key.
std::optional<std::string> ExportSpectrum(const SpectrumExport& e, std::string_view formatKey);

// A file name for row `row` (counted from 1) of a batch: the first "{}" in `pattern` replaced
// by the row number, padded with zeros to the width of `rows`; without "{}" the number goes
// before the extension ("out.mac" → "out-07.mac").
std::string RowFileName(const std::string& pattern, std::size_t row, std::size_t rows);

}  // namespace tavolin
