#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "datafileerror.h"
#include "grid.h"

namespace tavolin {

// The names of the two data files the program reads at start-up.
inline constexpr const char* kAttenuationFileName = "Mus2018.dat";
inline constexpr const char* kOutputFileName = "default-output.op";

// The six coefficient columns of "Mus2018.dat" on the 0.5 keV grid (slot 0 unused).
struct AttenuationTables {
    Grid MuW{}, MuAl{}, MuCu{}, MuSpare{}, MuEnAir{}, MuEnWater{};
};

// The content of "default-output.op": OutputTable[column][row], and the reference
// filtrations of rectifier types 1..3, already converted to cm.
struct OutputTables {
    std::array<std::array<double, 13>, 5> OutputTable{};
    std::array<double, 4> RefAl{};
    std::array<double, 4> RefCu{};
};

// Parses the attenuation file's text: 300 records of 7 fields, field 1 of each discarded.
// `fileName` only names the file in an error.
std::optional<DataFileError> ParseAttenuationFile(std::string_view text, const std::string& fileName,
                                                  AttenuationTables& out);

// Parses the tube output file's text: a header line, then 54 fields. The voltages must be
// strictly ascending and reach 150 kV, the highest voltage the program ever uses.
std::optional<DataFileError> ParseOutputFile(std::string_view text, const std::string& fileName,
                                             OutputTables& out);

// Whether a tube output table holds the same numbers as the one shipped with the program,
// however its file was saved (line ends, blanks, header): the typical table, not one's own tube's.
bool IsShippedOutputTable(const OutputTables& table);

// Both data files, parsed: every table the calculation reads.
struct DataFileSet {
    AttenuationTables attenuation;
    OutputTables output;
};

}  // namespace tavolin
