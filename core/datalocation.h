#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "datafiles.h"

namespace tavolin {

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

// The same for a program part installed elsewhere (the Python module): the working directory,
// `toDataDir` relative to `ownDir`, and `ownDir` itself.
std::vector<std::filesystem::path> DataSearchPath(const std::filesystem::path& ownDir,
                                                  const std::filesystem::path& toDataDir);

// One data file as the search found it.
struct DataFileLocation {
    std::string name;  // the bare name looked for
    // The file read: the first place that holds a regular file of that name, made absolute.
    std::optional<std::filesystem::path> path;
    // Places where a directory stands in for the file, said when the file is missing.
    std::vector<std::filesystem::path> directories;
    std::string sha256;  // of the bytes read, when they were read
};

// The data files as start-up finds them: the places searched, where each file was found (each
// on its own: a file in the working directory wins over one elsewhere), and the tables read
// there, or the error that reading them gave.
struct FoundDataFiles {
    std::vector<std::filesystem::path> places;
    DataFileLocation attenuation{kAttenuationFileName, std::nullopt, {}, {}};
    DataFileLocation output{kOutputFileName, std::nullopt, {}, {}};
    DataFileSet files;
    std::optional<DataFileError> error;

    bool AllFound() const { return attenuation.path && output.path; }
    // Whether the two files were taken from different places.
    bool FromDifferentPlaces() const;
};

// Looks for each data file along `places` and reads the two it found.
FoundDataFiles FindDataFiles(const std::vector<std::filesystem::path>& places);

// Why start-up cannot go on when a file is missing: names exactly the missing files, the
// places searched, and any directory that has a data file's name.
Message MissingDataFiles(const FoundDataFiles& found);
// Its Japanese text.
std::string MissingDataFilesMessage(const FoundDataFiles& found);

// Whether a tube output file is the typical table shipped with the program (by its SHA-256),
// not one's own tube's.
bool IsShippedOutputTable(const std::string& sha256);

// The places as a user reads them, one a line ("作業ディレクトリ (/home/x)" for the empty path).
std::string DescribePlaces(const std::vector<std::filesystem::path>& places);
// The same in English ("working directory (/home/x)").
std::string DescribePlacesEnglish(const std::vector<std::filesystem::path>& places);

}  // namespace tavolin
