/*
 * Finds the two data files along a list of directories, reads them whole and hands their text to
 * the parsers. FindDataFiles looks for both names first and reads only when both are found. Its
 * result then holds the tables, the first read or parse error, or what MissingDataFiles needs to
 * explain the absence. ReadDataFiles is the shorter path for one known directory, with no search
 * and no digest.
 */
#include "datalocation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "sha256.h"

namespace tavolin {

std::optional<DataFileError> ReadWholeFile(const std::filesystem::path& path, std::string& out)
{
    std::error_code ec;
    // Opening a directory read-only succeeds and only the read fails, so directories are sorted
    // out first to get their own reason. If this check itself fails it yields false and the open
    // below decides.
    if (std::filesystem::is_directory(path, ec))
        return DataFileError{path.string(), Message(MessageCode::FileIsDirectory)};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return DataFileError{path.string(), Message(MessageCode::FileCannotOpen)};
    // Read to the end: a failed read is an error with its reason, never the end of the file,
    // so that no table and no digest is taken from part of a file.
    std::string text;
    struct stat st {};
    // The size only saves reallocations. The loop runs until read returns 0, so a file that has
    // grown since is still read whole.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        text.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0)
            break;
        // A signal arrived before any byte was read; nothing is lost by asking again.
        if (errno == EINTR)
            continue;
        // Saved before close, which may overwrite errno.
        const int error = errno;
        ::close(fd);
        return DataFileError{path.string(), Message(MessageCode::FileCannotRead, {Arg("reason", std::strerror(error))})};
    }
    ::close(fd);
    // Assigned only once the end is reached, so on an error the caller's string keeps its old
    // content.
    out = std::move(text);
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
    // The attenuation tables are already in `out` here, so a failure of this second file leaves it
    // half filled.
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
    // With no directory of its own to start from, only the working directory is searched.
    // Otherwise /opt/x/bin with ../share/tavolin gives /opt/x/share/tavolin, worked out on the
    // text alone without following links.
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
        // status follows symbolic links, so a link to a regular file counts. A missing or
        // unreadable entry is neither file nor directory, and the search moves on.
        if (std::filesystem::is_regular_file(status)) {
            const auto absolute = std::filesystem::absolute(candidate, ec);
            // Made absolute so that a later change of working directory does not alter which file
            // is meant.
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
    // The file must have been located, as its path is dereferenced unchecked. The digest is taken
    // before parsing, so it is set even when the parser refuses the text.
    std::string text;
    if (auto err = ReadWholeFile(*file.path, text))
        return err;
    file.sha256 = Sha256Hex(text);
    return parse(text, file.path->string());
}

}  // namespace

bool FoundDataFiles::FromDifferentPlaces() const
{
    // AllFound comes first because it guards the dereference of both optional paths.
    return AllFound() && attenuation.path->parent_path() != output.path->parent_path();
}

FoundDataFiles FindDataFiles(const std::vector<std::filesystem::path>& places)
{
    FoundDataFiles found;
    found.places = places;
    Locate(places, found.attenuation);
    Locate(places, found.output);
    // With a file missing nothing is read and `error` stays empty, so callers must check AllFound
    // as well before using the tables.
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

Message MissingDataFiles(const FoundDataFiles& found)
{
    std::vector<const DataFileLocation*> missing;
    for (const DataFileLocation* f : {&found.attenuation, &found.output})
        if (!f->path)
            missing.push_back(f);
    MessageArg names{"names", "", "", ""};
    MessageArg directories{"directories", "", "", ""};
    for (std::size_t k = 0; k < missing.size(); ++k) {
        // With both missing, `value` becomes "Mus2018.dat,default-output.op" and the English text
        // "Mus2018.dat and default-output.op".
        names.value += (k ? "," : "") + missing[k]->name;
        names.ja += (k ? " と " : "") + missing[k]->name;
        names.en += (k ? " and " : "") + missing[k]->name;
    }
    for (const DataFileLocation* f : missing) {
        for (const auto& dir : f->directories) {
            directories.value += (directories.value.empty() ? "" : "\n") + dir.string();
            directories.ja += dir.string() + " はファイルではなくディレクトリです。\n";
            directories.en += dir.string() + " is a directory, not a file.\n";
        }
    }
    MessageArg places{"places", "", DescribePlaces(found.places), DescribePlacesEnglish(found.places)};
    for (const auto& dir : found.places)
        places.value += (places.value.empty() ? "" : "\n") + (dir.empty() ? std::string(".") : dir.string());
    return Message(MessageCode::DataFilesMissing, {names, places, directories});
}

std::string MissingDataFilesMessage(const FoundDataFiles& found) { return MissingDataFiles(found).Japanese(); }

// Compares the digest of the exact bytes, so a copy saved with other line ends does not match
// here, unlike in the overload that compares the numbers.
bool IsShippedOutputTable(const std::string& sha256) { return sha256 == TAVOLIN_SHIPPED_OUTPUT_SHA256; }

namespace {

std::string Places(const std::vector<std::filesystem::path>& places, const char* workingDirectory)
{
    std::string text;
    for (const auto& dir : places) {
        if (dir.empty()) {
            std::error_code ec;
            // Asked for when the text is built, not when the search ran; "?" stands in if the
            // directory cannot be determined.
            const auto cwd = std::filesystem::current_path(ec);
            text += workingDirectory + (" (" + (ec ? std::string("?") : cwd.string())) + ")\n";
        } else {
            text += dir.string() + "\n";
        }
    }
    return text;
}

}  // namespace

std::string DescribePlaces(const std::vector<std::filesystem::path>& places) { return Places(places, "作業ディレクトリ"); }

std::string DescribePlacesEnglish(const std::vector<std::filesystem::path>& places)
{
    return Places(places, "working directory");
}

}  // namespace tavolin
