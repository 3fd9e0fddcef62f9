#pragma once

#include <filesystem>
#include <string>

namespace tavolin {

// What one run of tavolin-calc gave: its exit status and what it wrote on each stream.
struct CalcRun {
    int status = -1;
    std::string out, err;
};

// A file's bytes, or the empty text when it cannot be read.
std::string Slurp(const std::filesystem::path& path);

// One word quoted for the shell, so that blanks, quotes and other bytes reach the program as typed.
std::string Quote(const std::string& word);

}  // namespace tavolin
