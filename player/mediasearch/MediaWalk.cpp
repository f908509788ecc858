/*
 * Walks directories depth-first from each root with openat and getdents64, and lists the regular
 * files and links to regular files whose names end in a searched extension. Found rows collect in
 * batch_, and HandOver passes them to deliver_ when batchRows is reached, when batchInterval
 * passes, and once more at the end. LocalSearchScope builds the scope from /proc/self/mountinfo.
 * The roots are one mount point per distinct source among file systems that hold files, every
 * mount point is kept as a border the walk does not cross, and fixed system folders are left
 * unentered. stop_ is checked between entries.
 */
#include "player/mediasearch/MediaWalk.h"

#include "platform/AsciiText.h"
#include "platform/WholeFile.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <iterator>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace lodgeview {
namespace {

// A path without trailing slashes ("/" stays).
std::string Trimmed(std::string path)
{
    // "/media/x//" becomes "/media/x", so trimmed paths compare equal to the walk's own folder
    // paths.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// mountinfo writes blanks, tabs, newlines and backslashes in paths as three octal digits.
std::string MountPath(const std::string& field)
{
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // The check i + 3 < size makes sure all three digits exist.
        if (field[i] == '\\' && i + 3 < field.size() && std::isdigit(static_cast<unsigned char>(field[i + 1])) &&
            std::isdigit(static_cast<unsigned char>(field[i + 2])) && std::isdigit(static_cast<unsigned char>(field[i + 3]))) {
            // The three octal digits d1 d2 d3 give the byte d1 * 64 + d2 * 8 + d3.
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// Mounts of these types never become roots, though they still count as mount points the walk will
// not enter.
const std::set<std::string> kFileSystemsWithoutFiles = {
    "autofs",   "binfmt_misc",     "bpf",         "cgroup",     "cgroup2",   "configfs", "debugfs", "devpts", "devtmpfs",
    "efivarfs", "fuse.gvfsd-fuse", "fuse.portal", "fusectl",    "hugetlbfs", "mqueue",   "nfsd",    "nsfs",   "proc",
    "pstore",   "ramfs",           "rpc_pipefs",  "securityfs", "selinuxfs", "squashfs", "sysfs",   "tmpfs",  "tracefs"};

struct Mount {
    std::string source; // device and folder inside it
    std::string point;
    std::string type;
};

std::vector<Mount> Mounts(const std::string& mountinfo)
{
    std::vector<Mount> mounts;
    std::istringstream lines(mountinfo);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        // Splitting on whitespace works because mountinfo escapes blanks inside paths.
        const std::vector<std::string> f{std::istream_iterator<std::string>(fields), std::istream_iterator<std::string>()};
        // Six fixed fields, optional ones, "-", the file system type.
        if (f.size() < 8)
            continue;
        // The "-" separator is sought only after the six fixed fields; f[2] and f[3] are the
        // device number and the folder inside the device, f[4] the mount point.
        const auto separator = std::find(f.begin() + 6, f.end(), "-");
        if (separator != f.end() && separator + 1 != f.end())
            mounts.push_back({f[2] + " " + f[3], MountPath(f[4]), separator[1]});
    }
    return mounts;
}

} // namespace

const std::vector<std::string> kSystemFolders = {"/bin", "/boot", "/dev", "/etc", "/lib",       "/lib32",   "/lib64",  "/proc",
                                                 "/run", "/sbin", "/sys", "/usr", "/var/cache", "/var/lib", "/var/log"};

std::vector<std::string> MountRoots(const std::string& mountinfo)
{
    std::vector<std::string> roots;
    std::set<std::string> sources;
    for (const Mount& mount : Mounts(mountinfo)) {
        // The same device and folder mounted twice, as with bind mounts, yields only its first
        // mount point, so nothing is walked twice.
        if (!kFileSystemsWithoutFiles.count(mount.type) && sources.insert(mount.source).second)
            roots.push_back(mount.point);
    }
    // Descending order: "/", "/home" and "/media/usb" are walked as "/media/usb", "/home", "/".
    std::sort(roots.rbegin(), roots.rend());
    return roots;
}

std::vector<std::string> MountPoints(const std::string& mountinfo)
{
    std::vector<std::string> points;
    for (const Mount& mount : Mounts(mountinfo))
        points.push_back(mount.point);
    return points;
}

SearchScope LocalSearchScope()
{
    // The kernel's table: a few kilobytes, more with many containers; never unbounded.
    constexpr std::size_t kMaxMountTableBytes = std::size_t(16) << 20;
    WholeFile table = ReadWholeFile("/proc/self/mountinfo", kMaxMountTableBytes);
    // An unreadable or over-long table gives an empty text, so there are no roots and the search
    // finds nothing.
    const std::string text = table.Complete() ? std::move(table.bytes) : std::string();
    return {MountRoots(text), kSystemFolders, MountPoints(text)};
}

MediaWalk::MediaWalk(const SearchScope& scope, const std::vector<std::string>& extensions, const std::atomic<bool>& stop,
                     Deliver deliver, WalkLimits limits)
    : stop_(stop), deliver_(std::move(deliver)), limits_(limits)
{
    for (const std::string& root : scope.roots)
        roots_.push_back(Trimmed(root));
    for (const std::string& extension : extensions) {
        if (!extension.empty())
            extensions_.insert(AsciiLower(extension));
    }
    for (const std::string& folder : scope.systemFolders)
        systemFolders_.insert(Trimmed(folder));
    for (const std::string& folder : scope.mountPoints)
        mountPoints_.insert(Trimmed(folder));
}

void MediaWalk::Run()
{
    // The interval for the first timed hand-over counts from the start of the walk.
    lastHandOver_ = std::chrono::steady_clock::now();
    for (const std::string& root : roots_) {
        if (Stopped())
            break;
        // Roots are full paths, opened relative to the current directory at depth 0.
        Scan(AT_FDCWD, root.c_str(), root, 0);
    }
    // The final hand-over always happens, even after a stop, so Finish follows the last batch; it
    // may carry no rows.
    HandOver({});
}

bool MediaWalk::Matches(const char* name) const
{
    // "a.b.MP4" gives ".MP4", looked up as ".mp4"; a name without a dot never matches.
    const char* dot = std::strrchr(name, '.');
    return dot != nullptr && extensions_.count(AsciiLower(dot)) > 0;
}

void MediaWalk::Scan(int parentFd, const char* name, std::string path, int depth)
{
    // A root may be reached through a link; below it nothing is.
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | (depth > 0 ? O_NOFOLLOW : 0));
    if (fd < 0)
        return;
    // A system folder or a folder at kMaxDepth is still opened and its files examined, but its
    // subfolders are not entered.
    const bool enter = depth < kMaxDepth && systemFolders_.count(path) == 0;
    // "/" already ends in a slash; other paths get one so names can be appended directly.
    if (path != "/")
        path += '/';
    // The entries are read straight into this level's buffer: a directory stream would cost
    // three more system calls per folder to set up.
    if (buffers_.size() <= static_cast<std::size_t>(depth))
        buffers_.push_back(std::make_unique<char[]>(kBufferBytes));
    char* buffer = buffers_[static_cast<std::size_t>(depth)].get();
    // getdents64 returns 0 at the end and a negative value on error; both end the loop.
    for (ssize_t bytes; !Stopped() && (bytes = ::getdents64(fd, buffer, kBufferBytes)) > 0;) {
        for (ssize_t at = 0; at < bytes && !Stopped();) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            // The offset advances before Examine, which may recurse and refill deeper buffers, not
            // this one.
            at += entry->d_reclen;
            Examine(fd, path, entry->d_name, entry->d_type, enter, depth);
        }
    }
    ::close(fd);
}

void MediaWalk::Examine(int fd, const std::string& path, const char* name, unsigned char type, bool enter, int depth)
{
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return;
    struct stat st = {};
    // Some file systems report no type; fstatat without following links and without triggering
    // automounts supplies it.
    if (type == DT_UNKNOWN) {
        if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) != 0)
            return;
        type = IFTODT(st.st_mode);
    }
    if (type == DT_DIR) {
        if (enter) {
            std::string folder = path + name;
            // Mount points are not crossed, so each mounted file system is walked only from its
            // own root.
            if (mountPoints_.count(folder) == 0)
                Scan(fd, name, std::move(folder), depth + 1);
        }
    } else if ((type == DT_REG || type == DT_LNK) && Matches(name)) {
        // Follows a link: a link to a video is listed with the video's size.
        if (::fstatat(fd, name, &st, 0) == 0 && S_ISREG(st.st_mode))
            Found(path + name, st.st_size);
    }
    // A timed hand-over is sent even with no rows, so the panel's examined path keeps moving
    // during long stretches without matches.
    if (std::chrono::steady_clock::now() - lastHandOver_ >= limits_.batchInterval)
        HandOver(path + name);
}

void MediaWalk::Found(std::string path, std::int64_t size)
{
    ++found_;
    batch_.rows.push_back({std::move(path), SizeText(size), -1});
    // A full batch is handed over at once, with the last found path as the examined one.
    if (batch_.rows.size() >= limits_.batchRows)
        HandOver(batch_.rows.back().caption);
}

void MediaWalk::HandOver(std::string examined)
{
    WalkBatch batch;
    // The swap leaves batch_ empty for the next rows.
    std::swap(batch, batch_);
    batch.examined = std::move(examined);
    lastHandOver_ = std::chrono::steady_clock::now();
    deliver_(std::move(batch));
}

} // namespace lodgeview
