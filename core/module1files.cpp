#include "module1files.h"

#include "datalocation.h"
#include "module1.h"

namespace tavolin {

std::optional<DataFileError> LoadDataFiles(Module1& m, const std::filesystem::path& dir)
{
    // Both files are parsed into scratch tables first, so that a failure in either leaves
    // every table as it was.
    DataFileSet files;
    if (auto err = ReadDataFiles(dir, files))
        return err;
    m.AdoptDataFiles(files);
    return std::nullopt;
}

}  // namespace tavolin
