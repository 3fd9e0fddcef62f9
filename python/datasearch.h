#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "datafileerror.h"
#include "datafiles.h"

namespace tavolin {

// One data file as the module read it.
struct UsedDataFile {
    std::string name;             // the bare name looked for
    std::filesystem::path path;   // the file read, made absolute
    std::string sha256;           // of the bytes read
};

// The data files as the Python module loaded them: the tables, and each file read, in order.
struct LoadedDataFiles {
    DataFileSet tables;
    std::vector<UsedDataFile> used;
};

// The places the module looks in, in order: the working directory (the empty path), the data
// directory of the installation the module belongs to (`moduleToData`, relative to the
// module's own directory), and the module's own directory, where the build tree keeps a copy.
std::vector<std::filesystem::path> ModuleDataPlaces(const std::filesystem::path& moduleDir,
                                                    const std::filesystem::path& moduleToData);

// Looks for each of the two data files on its own along `places`, reads it from the first
// place that holds it and parses it. The error names the file, and the places when no place
// holds it.
std::variant<LoadedDataFiles, DataFileError> LoadEachDataFile(const std::vector<std::filesystem::path>& places);

}  // namespace tavolin
