#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "datalocation.h"
#include "messages.h"

namespace tavolin {

// The named files tavolin-calc writes (--spectrum, --export, --write, --report): each is
// written whole or not at all, and a failure is said with the file and the system's reason.

// The exit status of a file that could not be written.
inline constexpr int kWriteFailedStatus = 4;

// Whether `path` names one of the data files in use (the same file, by device and inode, so
// whatever name reaches it).
bool IsDataFileInUse(const std::string& path, const FoundDataFiles& data);

// Writes the file of `option` whole or not at all (WriteWholeFile), unless it is a data file in
// use. Nothing on success, else the message to give.
std::optional<Message> WriteOutputFile(std::string_view option, const std::string& path, const std::string& text,
                                       const FoundDataFiles& data);

// The exit status after a message of WriteOutputFile: kWriteFailedStatus for a write that
// failed, 2 for anything else (a data file in use is a usage error).
int WriteFailureStatus(const Message& message);

}  // namespace tavolin
