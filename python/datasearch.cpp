/*
 * Finds the two data files along an ordered list of places, reads each one whole and parses it
 * into a shared set of tables. The search starts again from the first place for each file, so the
 * two may come from different directories. The first failure to find, read or parse ends the load,
 * and a file is recorded as used only after it has parsed.
 */
#include "datasearch.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

#include "datalocation.h"
#include "sha256.h"

namespace tavolin {

namespace {

std::optional<std::filesystem::path> FirstHolding(const std::vector<std::filesystem::path>& places,
                                                  const char* name)
{
    for (const auto& dir : places) {
        std::error_code ec;
        // The error_code overload does not throw for a place that cannot be examined: it counts as
        // not holding the file, and the next is tried. For the empty path, dir / name is the bare
        // name, relative to the working directory.
        if (std::filesystem::is_regular_file(dir / name, ec))
            return dir / name;
    }
    return std::nullopt;
}

std::string PlaceList(const std::vector<std::filesystem::path>& places)
{
    std::string list;
    for (const auto& dir : places) {
        std::error_code ec;
        // The empty path would show as nothing in the message, so the working directory it stands
        // for is named instead.
        const std::string shown = dir.empty() ? std::filesystem::current_path(ec).string() : dir.string();
        list += (list.empty() ? "" : ", ") + shown;
    }
    return list;
}

std::optional<DataFileError> ReadText(const std::filesystem::path& path, std::string& out)
{
    // Binary mode leaves line ends untouched, so the SHA-256 taken later is that of the file's own
    // bytes.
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

}  // namespace

std::vector<std::filesystem::path> ModuleDataPlaces(const std::filesystem::path& moduleDir,
                                                    const std::filesystem::path& moduleToData)
{
    std::vector<std::filesystem::path> places{std::filesystem::path()};
    if (!moduleDir.empty()) {
        // Normalised as text only: "/opt/a/lib" with "../share" becomes "/opt/a/share".
        places.push_back((moduleDir / moduleToData).lexically_normal());
        places.push_back(moduleDir);
    }
    return places;
}

std::variant<LoadedDataFiles, DataFileError> LoadEachDataFile(const std::vector<std::filesystem::path>& places)
{
    LoadedDataFiles loaded;
    const auto load = [&](const char* name, auto parse) -> std::optional<DataFileError> {
        const auto path = FirstHolding(places, name);
        if (!path)
            return DataFileError{name, "どこにもありません。探した場所: " + PlaceList(places)};
        std::string text;
        if (auto err = ReadText(*path, text))
            return err;
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(*path, ec);
        const std::filesystem::path& shown = ec ? *path : absolute;
        if (auto err = parse(text, shown.string()))
            return err;
        loaded.used.push_back({name, shown, Sha256Hex(text)});
        return std::nullopt;
    };
    if (auto err = load(kAttenuationFileName, [&](const std::string& text, const std::string& file) {
            return ParseAttenuationFile(text, file, loaded.tables.attenuation);
        }))
        return *err;
    if (auto err = load(kOutputFileName, [&](const std::string& text, const std::string& file) {
            return ParseOutputFile(text, file, loaded.tables.output);
        }))
        return *err;
    return loaded;
}

}  // namespace tavolin
