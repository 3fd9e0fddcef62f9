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

// Writes `text` to `path` through a temporary file beside it, flushed to the disk, and a rename,
// so that a failed write (a full disk, a missing directory) leaves whatever was there before and
// no temporary file. A file that is there keeps its permissions. A path that names a device or a
// pipe (/dev/stdout, /dev/full) is written in place, as nothing can be renamed over it. Nothing
// on success, else the system's reason.
std::optional<std::string> WriteFileWhole(const std::string& path, const std::string& text);

// Whether `path` names one of the data files in use (the same file, by device and inode, so
// whatever name reaches it).
bool IsDataFileInUse(const std::string& path, const FoundDataFiles& data);

// Writes the file of `option` as WriteFileWhole does, unless it is a data file in use. Nothing
// on success, else the message to give.
std::optional<Message> WriteOutputFile(std::string_view option, const std::string& path, const std::string& text,
                                       const FoundDataFiles& data);

// The exit status after a message of WriteOutputFile: kWriteFailedStatus for a write that
// failed, 2 for anything else (a data file in use is a usage error).
int WriteFailureStatus(const Message& message);

}  // namespace tavolin
