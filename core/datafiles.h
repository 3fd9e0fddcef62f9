#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "datafileerror.h"

namespace tavolin {

// The six coefficient columns of "Mus2018.dat" on the 0.5 keV grid (slot 0 unused).
struct AttenuationTables {
    std::array<double, 301> MuW{}, MuAl{}, MuCu{}, MuSpare{}, MuEnAir{}, MuEnWater{};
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

// Both data files, parsed.
struct DataFileSet {
    AttenuationTables attenuation;
    OutputTables output;
};

// Reads and parses "Mus2018.dat" and then "default-output.op" from `dir` (the working
// directory when empty). It touches nothing shared, so it may run on any thread; on failure
// the error says which file, what and where, and `out` is not to be used.
std::optional<DataFileError> ReadDataFiles(const std::filesystem::path& dir, DataFileSet& out);

// Reads a whole file; an error when it cannot be opened or read.
std::optional<DataFileError> ReadWholeFile(const std::filesystem::path& path, std::string& out);

}  // namespace tavolin
