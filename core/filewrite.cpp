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

}  // namespace

std::optional<Message> WriteWholeFile(const std::filesystem::path& path, std::string_view bytes)
{
    const std::filesystem::path target = Target(path);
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
    int error = 0;
    std::size_t done = 0;
    while (done < bytes.size() && error == 0) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n < 0 && errno != EINTR)
            error = errno;
        else if (n == 0)
            error = EIO;
    }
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
