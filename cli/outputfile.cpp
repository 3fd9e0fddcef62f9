/*
 * Checks the target against the data files in use before any byte is written, so that an output
 * cannot overwrite its own input, and turns either failure into a message that names the option
 * and the file.
 */
#include "outputfile.h"

#include <sys/stat.h>

#include "filewrite.h"

namespace tavolin {

bool IsDataFileInUse(const std::string& path, const FoundDataFiles& data)
{
    struct stat target {};
    // A path that stat cannot resolve, such as a file yet to be created, counts as not in use, and
    // WriteWholeFile then decides whether it can be written.
    if (::stat(path.c_str(), &target) != 0)
        return false;
    for (const DataFileLocation* f : {&data.attenuation, &data.output}) {
        struct stat used {};
        if (f->path && ::stat(f->path->c_str(), &used) == 0 && used.st_dev == target.st_dev &&
            used.st_ino == target.st_ino)
            return true;
    }
    return false;
}

std::optional<Message> WriteOutputFile(std::string_view option, const std::string& path, const std::string& text,
                                       const FoundDataFiles& data)
{
    if (IsDataFileInUse(path, data))
        return Message(MessageCode::FileIsDataFileInUse, {Arg("option", std::string(option)), QuotedArg("file", path, 200)});
    if (const auto failed = WriteWholeFile(path, text))
        return Message(MessageCode::FileNotWritten, {Arg("option", std::string(option)), QuotedArg("file", path, 200),
                                                     Arg("reason", failed->Value("reason"))});
    return std::nullopt;
}

int WriteFailureStatus(const Message& message)
{
    return message.Code() == MessageCode::FileNotWritten ? kWriteFailedStatus : 2;
}

}  // namespace tavolin
