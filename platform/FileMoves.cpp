/*
 * Wraps POSIX file calls for moves that keep an existing target and for replacing a whole file.
 * RenameNoReplace tries the kernel's no-replace rename and falls back to a check followed by a
 * rename only when the call or the file system lacks it. ReplaceFileContents writes a temporary
 * sibling, sets its mode, syncs and closes it, renames it over the target and then syncs the
 * folder.
 */
#include "platform/FileMoves.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace lodgeview {

bool PathExists(const std::string& path)
{
    struct stat st {};
    // lstat does not follow links, so a dangling link still counts.
    return ::lstat(path.c_str(), &st) == 0;
}

bool RenameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // Only an unsupported call falls back; EEXIST or any other error is a plain failure.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    return !PathExists(to) && std::rename(from.c_str(), to.c_str()) == 0;
}

std::optional<ReplaceFailure> ReplaceFileContents(const std::string& path, const std::string& text, mode_t mode,
                                                  const std::string& tempPrefix)
{
    const std::filesystem::path target(path);
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    // Kept in the target's own folder so that the final rename stays within one file system.
    std::string temp = (folder / (tempPrefix + "XXXXXX")).string();
    int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return ReplaceFailure{"cannot create a temporary file", errno};
    const auto failed = [&](const char* step) {
        // errno is saved first, since close and unlink may change it.
        const int err = errno;
        if (fd >= 0)
            ::close(fd);
        ::unlink(temp.c_str());
        return ReplaceFailure{step, err};
    };
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno != EINTR)
            return failed("cannot write");
        if (n > 0)
            done += static_cast<std::size_t>(n);
    }
    if (::fchmod(fd, mode) != 0)
        return failed("cannot set permissions");
    if (::fsync(fd) != 0)
        return failed("cannot write");
    const bool closed = ::close(fd) == 0;
    // Marked as closed so that failed() does not close it again.
    fd = -1;
    if (!closed)
        return failed("cannot write");
    if (::rename(temp.c_str(), path.c_str()) != 0)
        return failed("cannot replace");
    // Makes the rename itself durable. The new content is already in place, so a failure here is
    // not a failed replacement.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return std::nullopt;
}

} // namespace lodgeview
