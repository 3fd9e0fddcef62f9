#pragma once

#include <optional>
#include <string>
#include <vector>

#include "calculation.h"
#include "tubesettings.h"

namespace tavolin {

// The command line of tavolin-calc. Every box value is kept as the text the user typed, so
// that the program reads it exactly as the window would.
struct CalcOptions {
    OkInputs inputs;  // the boxes, --rectifier, --measured and --unit, as given
    bool unitGiven = false;
    std::optional<std::string> dataDir;
    std::optional<std::string> spectrumFile;
    bool spectrumComments = false;  // --spectrum-comments: say what produced the spectrum
    std::optional<std::string> exportFormat;  // --export FORMAT FILE: a key of kSpectrumFormats
    std::optional<std::string> exportFile;    // with --batch, the name pattern of each row's file
    std::optional<std::string> batchFile;
    bool json = false;
    bool help = false;
    int jobs = 1;  // threads for the rows of a batch, 1 or more once parsed (--jobs 0: every usable core)
    bool jobsGiven = false;
};

// Parses the arguments after the program name. Nothing on success, else why they are not a
// usable command line.
std::optional<Message> ParseCalcOptions(const std::vector<std::string>& args, CalcOptions& options);

// Reads a rectifier type "1", "2" or "3"; false for anything else.
bool ParseRectifier(const std::string& text, int& type);

// Reads a thread count: a whole number, 0 for every core this process may use; false for
// anything else.
bool ParseJobs(const std::string& text, int& jobs);

// Reads a unit "C/kg", "R" or "Gy"; false for anything else.
bool ParseUnit(const std::string& text, MeasuredUnit& unit);

// The usage text of --help.
std::string CalcUsage();

}  // namespace tavolin
