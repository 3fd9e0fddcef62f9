#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "calculation.h"
#include "datalocation.h"

namespace tavolin {

// The spectrum's exports of tavolin-calc: --export FORMAT FILE after a computation (one file
// per row of a batch, FILE being the name pattern), and the beam quality of a spectrum file
// (--beam-quality-of).

// Writes the computed OK's spectrum in `format` to `path` (whole or not at all, never over a
// data file in use), with the data files' places and digests in its header. Nothing on
// success, else why not.
std::optional<Message> WriteSpectrumExport(const std::string& format, const std::string& path, const OkOutcome& outcome,
                                const FoundDataFiles& data);

// Whether the arguments ask for the beam quality of a spectrum file.
bool IsBeamQualityCommand(const std::vector<std::string>& args);

// Looks the data files up (in `dataDir` only when given) and reads them; false after saying why.
using TableLoader = std::function<bool(const std::optional<std::string>& dataDir, FoundDataFiles& found)>;

// Reads the file and prints its beam quality as text or JSON; the exit status (0 success,
// 2 usage or file error, 3 a spectrum without beam quality).
int RunBeamQualityCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                          const TableLoader& load);

}  // namespace tavolin
