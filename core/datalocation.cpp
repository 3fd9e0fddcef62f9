#include "datalocation.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "sha256.h"

namespace tavolin {

std::optional<DataFileError> ReadWholeFile(const std::filesystem::path& path, std::string& out)
{
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        return DataFileError{path.string(), "ファイルではなくディレクトリです"};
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
    return DataSearchPath(executableDir, TAVOLIN_BIN_TO_DATADIR);
}

std::vector<std::filesystem::path> DataSearchPath(const std::filesystem::path& ownDir,
                                                  const std::filesystem::path& toDataDir)
{
    std::vector<std::filesystem::path> places{std::filesystem::path()};
    if (!ownDir.empty()) {
        places.push_back((ownDir / toDataDir).lexically_normal());
        places.push_back(ownDir);
    }
    return places;
}

namespace {

// The first place along `places` that holds a regular file `name`; the directories met on the
// way are noted.
void Locate(const std::vector<std::filesystem::path>& places, DataFileLocation& file)
{
    for (const auto& dir : places) {
        const std::filesystem::path candidate = dir / file.name;
        std::error_code ec;
        const auto status = std::filesystem::status(candidate, ec);
        if (std::filesystem::is_regular_file(status)) {
            const auto absolute = std::filesystem::absolute(candidate, ec);
            file.path = ec ? candidate : absolute.lexically_normal();
            return;
        }
        if (std::filesystem::is_directory(status))
            file.directories.push_back(candidate);
    }
}

// Reads a located file and keeps its digest; parses it with `parse`.
template <class Parse>
std::optional<DataFileError> ReadLocated(DataFileLocation& file, Parse parse)
{
    std::string text;
    if (auto err = ReadWholeFile(*file.path, text))
        return err;
    file.sha256 = Sha256Hex(text);
    return parse(text, file.path->string());
}

}  // namespace

bool FoundDataFiles::FromDifferentPlaces() const
{
    return AllFound() && attenuation.path->parent_path() != output.path->parent_path();
}

FoundDataFiles FindDataFiles(const std::vector<std::filesystem::path>& places)
{
    FoundDataFiles found;
    found.places = places;
    Locate(places, found.attenuation);
    Locate(places, found.output);
    if (!found.AllFound())
        return found;
    found.error = ReadLocated(found.attenuation, [&](std::string_view text, const std::string& name) {
        return ParseAttenuationFile(text, name, found.files.attenuation);
    });
    if (!found.error)
        found.error = ReadLocated(found.output, [&](std::string_view text, const std::string& name) {
            return ParseOutputFile(text, name, found.files.output);
        });
    return found;
}

std::string MissingDataFilesMessage(const FoundDataFiles& found)
{
    std::vector<const DataFileLocation*> missing;
    for (const DataFileLocation* f : {&found.attenuation, &found.output})
        if (!f->path)
            missing.push_back(f);
    std::string names;
    for (std::size_t k = 0; k < missing.size(); ++k)
        names += (k ? " と " : "") + missing[k]->name;
    std::string text = "データファイル " + names + " が見つかりません。\n\n探した場所:\n" + DescribePlaces(found.places);
    for (const DataFileLocation* f : missing)
        for (const auto& dir : f->directories)
            text += dir.string() + " はファイルではなくディレクトリです。\n";
    return text;
}

bool IsShippedOutputTable(const std::string& sha256) { return sha256 == TAVOLIN_SHIPPED_OUTPUT_SHA256; }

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
