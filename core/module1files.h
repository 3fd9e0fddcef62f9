#pragma once

#include <filesystem>
#include <optional>

#include "datafileerror.h"

namespace tavolin {

class Module1;

// Reads "Mus2018.dat" and then "default-output.op" from `dir` (the working directory when
// empty) into `m`'s tables. On failure nothing is changed and the error says which file, what
// and where. Kept apart from Module1 so that Module1 builds where there is no file system
// (the browser module); the programs that have one link it from tavolin_core.
std::optional<DataFileError> LoadDataFiles(Module1& m, const std::filesystem::path& dir = {});

}  // namespace tavolin
