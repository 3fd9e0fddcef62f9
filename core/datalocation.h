#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "datafiles.h"

namespace tavolin {

// The names of the two data files the program reads at start-up.
inline constexpr const char* kAttenuationFileName = "Mus2018.dat";
inline constexpr const char* kOutputFileName = "default-output.op";

// Reads a whole file; an error when it cannot be opened or read.
std::optional<DataFileError> ReadWholeFile(const std::filesystem::path& path, std::string& out);

// Reads and parses "Mus2018.dat" and then "default-output.op" from `dir` (the working
// directory when empty). On failure the error says which file, what and where, and `out` is
// not to be used.
std::optional<DataFileError> ReadDataFiles(const std::filesystem::path& dir, DataFileSet& out);

// The places the data files are looked for, in order: the working directory (given as the
// empty path, so the bare names are opened), the installed data directory (share/tavolin
// beside the installation's bin directory), and the directory of the executable. A program
// started from a desktop menu runs in the user's home directory, where the bare names alone
// would never be found.
std::vector<std::filesystem::path> DataSearchPath(const std::filesystem::path& executableDir);

// The first place that holds both data files, or nothing.
std::optional<std::filesystem::path> FindDataDirectory(
    const std::vector<std::filesystem::path>& places);

// The data files as start-up finds them: the places searched, the first of them that holds
// both files (none when no place does), and the tables read there, or the error that
// reading them gave.
struct FoundDataFiles {
    std::vector<std::filesystem::path> places;
    std::optional<std::filesystem::path> dir;
    DataFileSet files;
    std::optional<DataFileError> error;
};

// Looks for the data files along `places` and reads them from the first place that holds
// both. It touches nothing shared, so start-up runs it on a second thread beside the
// building of the window.
FoundDataFiles FindDataFiles(const std::vector<std::filesystem::path>& places);

// The places as a user reads them, one a line ("作業ディレクトリ (/home/x)" for the empty path).
std::string DescribePlaces(const std::vector<std::filesystem::path>& places);

}  // namespace tavolin
