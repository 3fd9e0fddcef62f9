#include "outputfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tavolin {

namespace {

// Writes all of `text` to `fd`; 0, or the errno of the first failure.
int WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n < 0 && errno != EINTR)
            return errno;
    }
    return 0;
}

std::string Reason(int error) { return std::strerror(error); }

}  // namespace

std::optional<std::string> WriteFileWhole(const std::string& path, const std::string& text)
{
    std::string target = path;
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        return Reason(EISDIR);
    if (exists && !S_ISREG(st.st_mode)) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0)
            return Reason(errno);
        int error = WriteAll(fd, text);
        if (::close(fd) != 0 && error == 0)
            error = errno;
        return error ? std::optional<std::string>(Reason(error)) : std::nullopt;
    }
    // Through a symbolic link the file it names is replaced, not the link.
    if (exists) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }
    std::string temporary = target + ".tmp-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return Reason(errno);
    // A file that is replaced keeps its permissions; a new one gets those of a file created
    // in the ordinary way.
    mode_t mode = 0;
    if (exists) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    int error = ::fchmod(fd, mode) != 0 ? errno : 0;
    if (error == 0)
        error = WriteAll(fd, text);
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return Reason(error);
    }
    return std::nullopt;
}

bool IsDataFileInUse(const std::string& path, const FoundDataFiles& data)
{
    struct stat target {};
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
    if (const auto reason = WriteFileWhole(path, text))
        return Message(MessageCode::FileNotWritten,
                       {Arg("option", std::string(option)), QuotedArg("file", path, 200), Arg("reason", *reason)});
    return std::nullopt;
}

int WriteFailureStatus(const Message& message)
{
    return message.Code() == MessageCode::FileNotWritten ? kWriteFailedStatus : 2;
}

}  // namespace tavolin
