#include "datalocation.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace tavolin {

std::optional<DataFileError> ReadWholeFile(const std::filesystem::path& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return DataFileError{path.string(), "ファイルを開けません（見つからないか、読む権限がありません）"};
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad())
        return DataFileError{path.string(), "ファイルを読めません"};
    out = std::move(ss).str();
    return std::nullopt;
}

std::optional<DataFileError> ReadDataFiles(const std::filesystem::path& dir, DataFileSet& out)
{
    const std::filesystem::path attenuationPath = dir / kAttenuationFileName;
    std::string text;
    if (auto err = ReadWholeFile(attenuationPath, text))
        return err;
    if (auto err = ParseAttenuationFile(text, attenuationPath.string(), out.attenuation))
        return err;

    const std::filesystem::path outputPath = dir / kOutputFileName;
    if (auto err = ReadWholeFile(outputPath, text))
        return err;
    return ParseOutputFile(text, outputPath.string(), out.output);
}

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
