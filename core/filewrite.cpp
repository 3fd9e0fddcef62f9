#include "filewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace tavolin {

namespace {

Message CannotWrite(const std::filesystem::path& path, int error)
{
    return Message(MessageCode::FileCannotWrite, {Arg("file", path.string()), Arg("reason", std::strerror(error))});
}

// The file a write to `path` replaces: the end of its chain of links, when it is one.
std::filesystem::path Target(const std::filesystem::path& path)
{
    std::error_code ec;
    std::filesystem::path target = path;
    for (int hops = 0; hops < 40 && std::filesystem::is_symlink(target, ec); ++hops) {
        const std::filesystem::path to = std::filesystem::read_symlink(target, ec);
        if (ec)
            break;
        target = to.is_absolute() ? to : target.parent_path() / to;
    }
    return target;
}

// Writes all of `bytes` to `fd`; 0, or the errno of the failure.
int WriteAll(int fd, std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n < 0 && errno != EINTR)
            return errno;
        else if (n == 0)
            return EIO;
    }
    return 0;
}

}  // namespace

std::optional<Message> WriteWholeFile(const std::filesystem::path& path, std::string_view bytes)
{
    const std::filesystem::path target = Target(path);
    // A device or a pipe (/dev/stdout, /dev/full) cannot be replaced by a rename, which would put
    // a plain file in its place: it is written in place.
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode)) {
        const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0)
            return CannotWrite(path, errno);
        int error = WriteAll(fd, bytes);
        if (::close(fd) != 0 && error == 0)
            error = errno;
        if (error != 0)
            return CannotWrite(path, error);
        return std::nullopt;
    }
    std::string temporary = target.string() + ".tmp-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return CannotWrite(path, errno);
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        ::fchmod(fd, old.st_mode & 07777);
    } else {
        // mkstemp makes the file for its owner alone; a new file gets what umask leaves.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    int error = WriteAll(fd, bytes);
    // On the disk before the name moves, so that a crash never leaves the name on an empty file.
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return CannotWrite(path, error);
    }
    return std::nullopt;
}

}  // namespace tavolin
