#pragma once

#include <optional>
#include <string>
#include <vector>

#include "module1.h"

namespace tavolin {

// The command line of tavolin-calc. Every box value is kept as the text the user typed, so
// that the program reads it exactly as the window would.
struct CalcOptions {
    std::string kv = "100";
    std::string angle = "12";
    std::string inherent = "2.5";
    std::string al = "0";
    std::string cu = "0";
    std::string mas = "1";
    int rectifier = 1;
    std::optional<std::string> measured;
    MeasuredUnit unit = MeasuredUnit::CoulombPerKg;
    bool unitGiven = false;
    std::optional<std::string> dataDir;
    std::optional<std::string> spectrumFile;
    std::optional<std::string> batchFile;
    bool json = false;
    bool help = false;
};

// Parses the arguments after the program name. On a usage error returns false with the
// reason in `error`.
bool ParseCalcOptions(const std::vector<std::string>& args, CalcOptions& options, std::string& error);

// Reads a rectifier type "1", "2" or "3"; false for anything else.
bool ParseRectifier(const std::string& text, int& type);

// Reads a unit "C/kg", "R" or "Gy"; false for anything else.
bool ParseUnit(const std::string& text, MeasuredUnit& unit);

extern const char* const kCalcUsage;

}  // namespace tavolin
