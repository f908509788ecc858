#include "player/mediasearch/MediaWalk.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace lodgeview {
namespace {

std::string AsciiLower(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// A path without trailing slashes ("/" stays).
std::string Trimmed(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// mountinfo writes blanks, tabs, newlines and backslashes in paths as three octal digits.
std::string MountPath(const std::string& field)
{
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && std::isdigit(static_cast<unsigned char>(field[i + 1])) &&
            std::isdigit(static_cast<unsigned char>(field[i + 2])) && std::isdigit(static_cast<unsigned char>(field[i + 3]))) {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

const std::set<std::string> kFileSystemsWithoutFiles = {
    "autofs", "binfmt_misc", "bpf", "cgroup", "cgroup2", "configfs", "debugfs", "devpts", "devtmpfs", "efivarfs",
    "fuse.gvfsd-fuse", "fuse.portal", "fusectl", "hugetlbfs", "mqueue", "nfsd", "nsfs", "proc", "pstore", "ramfs",
    "rpc_pipefs", "securityfs", "selinuxfs", "squashfs", "sysfs", "tmpfs", "tracefs"};

} // namespace

const std::vector<std::string> kSystemFolders = {"/bin", "/boot", "/dev", "/etc", "/lib", "/lib32", "/lib64",
    "/proc", "/run", "/sbin", "/sys", "/usr", "/var/cache", "/var/lib", "/var/log"};

std::vector<std::string> MountRoots(const std::string& mountinfo)
{
    std::vector<std::string> roots;
    std::set<std::string> mounted;  // device and folder inside it
    std::istringstream lines(mountinfo);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        const std::vector<std::string> f{std::istream_iterator<std::string>(fields), std::istream_iterator<std::string>()};
        // Six fixed fields, optional ones, "-", the file system type.
        if (f.size() < 8)
            continue;
        const auto separator = std::find(f.begin() + 6, f.end(), "-");
        if (separator == f.end() || separator + 1 == f.end())
            continue;
        if (kFileSystemsWithoutFiles.count(separator[1]) || !mounted.insert(f[2] + " " + f[3]).second)
            continue;
        roots.push_back(MountPath(f[4]));
    }
    std::sort(roots.rbegin(), roots.rend());
    return roots;
}

SearchScope LocalSearchScope()
{
    std::ifstream in("/proc/self/mountinfo");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return {MountRoots(text), kSystemFolders};
}

MediaWalk::MediaWalk(const std::vector<std::string>& extensions, const std::vector<std::string>& systemFolders,
    const std::atomic<bool>& stop, Deliver deliver, WalkLimits limits)
    : stop_(stop), deliver_(std::move(deliver)), limits_(limits)
{
    for (const std::string& extension : extensions) {
        if (!extension.empty())
            extensions_.insert(AsciiLower(extension));
    }
    for (const std::string& folder : systemFolders)
        systemFolders_.insert(Trimmed(folder));
}

void MediaWalk::Run(const std::vector<std::string>& roots)
{
    lastHandOver_ = std::chrono::steady_clock::now();
    for (const std::string& root : roots) {
        const std::string path = Trimmed(root);
        struct stat st = {};
        if (Stopped())
            break;
        if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            Scan(AT_FDCWD, path.c_str(), path, st.st_dev, 0);
    }
    HandOver({});
}

bool MediaWalk::Matches(const char* name) const
{
    const char* dot = std::strrchr(name, '.');
    return dot != nullptr && extensions_.count(AsciiLower(dot)) > 0;
}

void MediaWalk::Scan(int parentFd, const char* name, std::string path, dev_t device, int depth)
{
    // A root may be reached through a link; below it nothing is.
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | (depth > 0 ? O_NOFOLLOW : 0));
    if (fd < 0)
        return;
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return;
    }
    const bool enter = depth < kMaxDepth && systemFolders_.count(path) == 0;
    if (path != "/")
        path += '/';
    while (!Stopped()) {
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr)
            break;
        const char* entryName = entry->d_name;
        if (std::strcmp(entryName, ".") == 0 || std::strcmp(entryName, "..") == 0)
            continue;
        unsigned char type = entry->d_type;
        struct stat st = {};
        // A folder to enter is looked at first for its device; file systems that give no entry
        // types need the look for every entry.
        if ((type == DT_DIR && enter) || type == DT_UNKNOWN) {
            if (::fstatat(fd, entryName, &st, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) != 0)
                continue;
            type = IFTODT(st.st_mode);
        }
        if (type == DT_DIR) {
            if (enter && st.st_dev == device)
                Scan(fd, entryName, path + entryName, device, depth + 1);
        } else if ((type == DT_REG || type == DT_LNK) && Matches(entryName)) {
            // Follows a link: a link to a video is listed with the video's size.
            if (::fstatat(fd, entryName, &st, 0) == 0 && S_ISREG(st.st_mode))
                Found(path + entryName, st.st_size);
        }
        if (std::chrono::steady_clock::now() - lastHandOver_ >= limits_.batchInterval)
            HandOver(path + entryName);
    }
    ::closedir(dir);
}

void MediaWalk::Found(std::string path, std::int64_t size)
{
    ++found_;
    batch_.rows.push_back({std::move(path), SizeText(size), -1});
    if (batch_.rows.size() >= limits_.batchRows)
        HandOver(batch_.rows.back().caption);
}

void MediaWalk::HandOver(std::string examined)
{
    WalkBatch batch;
    std::swap(batch, batch_);
    batch.examined = std::move(examined);
    lastHandOver_ = std::chrono::steady_clock::now();
    deliver_(std::move(batch));
}

} // namespace lodgeview
