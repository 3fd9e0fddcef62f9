#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "datalocation.h"

namespace tavolin {

// The room commands of tavolin-calc: a room's calibration from its QA measurements
// (--fit-hvl, --room-output, --qa) and the entrance dose of its exams (--exams).

// Whether the arguments ask for a room command (or its usage, --help-room).
bool IsRoomCommand(const std::vector<std::string>& args);

// Looks the data files up (in `dataDir` only when given) and reads them; false after saying why.
using DataLoader = std::function<bool(const std::optional<std::string>& dataDir, FoundDataFiles& found)>;

// Runs the room command; the exit status (0 success, 2 usage or file error, 3 not computable).
int RunRoomCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const DataLoader& load);

// The usage text of --help-room.
std::string RoomUsage();

}  // namespace tavolin
