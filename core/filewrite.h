#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "messages.h"

namespace tavolin {

// Writes `bytes` as the whole of the file `path`, or leaves it as it was: the bytes go into a new
// file beside it (same directory, so the rename cannot cross file systems), are flushed to the
// disk and then renamed over `path`. A full disk, a size limit or any other failure removes the
// new file and leaves the old one (or none) in place, never a cut or empty file. A symbolic link
// keeps pointing where it pointed: the file it names is the one replaced. A file that was
// already there keeps its permissions; a new one gets those of an ordinary new file.
// A device or a pipe (/dev/stdout) is written in place, since nothing can be renamed over it.
// Nothing on success, else MessageCode::FileCannotWrite naming the file and the system's reason.
std::optional<Message> WriteWholeFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace tavolin
