/*
 * Reads a file into memory in chunks of at most 64 KiB, recording its stat facts and stopping at
 * the caller's limit or at the first error.
 */
#include "platform/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace lodgeview {

WholeFile ReadWholeFile(const std::string& path, std::size_t maxBytes)
{
    WholeFile file;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        file.error = errno;
        return file;
    }
    file.opened = true;
    struct stat st = {};
    if (::fstat(fd, &st) != 0) {
        file.error = errno;
    } else {
        file.regular = S_ISREG(st.st_mode);
        file.mode = st.st_mode & 07777;
        file.size = st.st_size > 0 ? static_cast<unsigned long long>(st.st_size) : 0;
        // The stated size alone can mark a file as over the limit before any byte is read; growth
        // after the stat is caught by the read loop.
        file.overLimit = file.size > maxBytes;
    }
    char buffer[65536];
    // A failed fstat or an over-limit size skips reading altogether, leaving bytes empty.
    while (file.error == 0 && !file.overLimit) {
        // Never more than one byte past the limit: that byte tells a file over it.
        const std::size_t room = maxBytes - file.bytes.size() + 1;
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, room));
        if (n == 0)
            break;
        if (n < 0) {
            if (errno != EINTR)
                file.error = errno;
            // An interrupted read is retried; any other error ends the loop through file.error.
            continue;
        }
        file.bytes.append(buffer, static_cast<std::size_t>(n));
        file.overLimit = file.bytes.size() > maxBytes;
    }
    ::close(fd);
    return file;
}

} // namespace lodgeview
