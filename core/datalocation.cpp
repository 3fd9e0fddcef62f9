#include "datalocation.h"

#include <system_error>

namespace tavolin {

std::vector<std::filesystem::path> DataSearchPath(const std::filesystem::path& executableDir)
{
    std::vector<std::filesystem::path> places{std::filesystem::path()};
    if (!executableDir.empty()) {
        places.push_back((executableDir / TAVOLIN_BIN_TO_DATADIR).lexically_normal());
        places.push_back(executableDir);
    }
    return places;
}

std::optional<std::filesystem::path> FindDataDirectory(const std::vector<std::filesystem::path>& places)
{
    for (const auto& dir : places) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(dir / kAttenuationFileName, ec) &&
            std::filesystem::is_regular_file(dir / kOutputFileName, ec))
            return dir;
    }
    return std::nullopt;
}

FoundDataFiles FindDataFiles(const std::vector<std::filesystem::path>& places)
{
    FoundDataFiles found;
    found.places = places;
    found.dir = FindDataDirectory(places);
    if (found.dir)
        found.error = ReadDataFiles(*found.dir, found.files);
    return found;
}

std::string DescribePlaces(const std::vector<std::filesystem::path>& places)
{
    std::string text;
    for (const auto& dir : places) {
        if (dir.empty()) {
            std::error_code ec;
            const auto cwd = std::filesystem::current_path(ec);
            text += "作業ディレクトリ (" + (ec ? std::string("?") : cwd.string()) + ")\n";
        } else {
            text += dir.string() + "\n";
        }
    }
    return text;
}

}  // namespace tavolin
