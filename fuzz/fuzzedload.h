#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include <unistd.h>

#include "errorcheck.h"
#include "fuzzcheck.h"
#include "module1.h"
#include "module1files.h"
#include "module1snapshot.h"
#include "shippedtables.h"

namespace tavolin {

// A directory of this process's own for the fuzzed files ("tavolin-fuzz-<name>-<pid>"), so that
// parallel workers do not share them; in memory when /dev/shm exists, as every input is written
// to a file. Created on the first call, removed when the process exits.
inline const std::filesystem::path& FuzzDirectory(const std::string& name)
{
    namespace fs = std::filesystem;
    static const fs::path dir = [&name] {
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path made = base / ("tavolin-fuzz-" + name + "-" + std::to_string(::getpid()));
        fs::create_directories(made);
        return made;
    }();
    static const int removal = std::atexit([] {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    });
    (void)removal;
    return dir;
}

// Writes the fuzzed `text` to `path` in `dir`, loads the data files of `dir` into `m` (which
// holds the shipped tables before), and checks what a failed load must do: an error naming the
// file, a field 1..`fields` and a line from `firstLine` on, in displayable text, with every
// Module1 variable left as it was. Returns true when the load succeeded, for the caller to check
// the tables.
inline bool LoadFuzzedFile(Module1& m, const std::filesystem::path& dir, std::string_view text,
                           const std::string& path, int fields, int firstLine)
{
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    Require(!LoadShippedTables(m), "the shipped data files do not load");
    const Module1Snapshot before(m);
    const auto error = LoadDataFiles(m, dir);
    if (!error)
        return true;
    const std::string problems = DataFileErrorProblems(*error, text, path, fields, firstLine);
    Require(problems.empty(), "unclear error: " + problems + "\n" + error->Message());
    Require(!CheckMessageText() || IsDisplayableText(error->Message()),
            "the message is not displayable text (invalid UTF-8 or control characters)");
    const std::string changed = before.Differences(Module1Snapshot(m));
    Require(changed.empty(), "a failed load changed " + changed);
    return false;
}

} // namespace tavolin
