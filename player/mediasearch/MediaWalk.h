#pragma once
// The walk of the local media search: every folder under the search roots, listing the files
// whose extension is in the video-extension list. It runs on a background thread and hands what
// it found over in batches; it shares nothing with the thread that reads the batches.
#include "player/mediasearch/MediaList.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace lodgeview {

struct SearchScope {
    // Walked in this order.
    std::vector<std::string> roots;
    // Folders whose files are examined but none of whose sub-folders are entered.
    std::vector<std::string> systemFolders;
    // Mount points: below a root they are not entered, so a walk stays on the file system of
    // its root (each file system is a root of its own), never sets off an automount, and never
    // enters the kernel's interfaces.
    std::vector<std::string> mountPoints;
};

// The operating system's own folders, treated as the walk treats them: the programs, libraries,
// settings, kernel interfaces and package state no guest's video lives in.
extern const std::vector<std::string> kSystemFolders;

// The mount points of /proc/self/mountinfo text that hold files of their own: every file system
// but the kernel's interfaces and memory-backed ones (proc, sysfs, tmpfs, devtmpfs, cgroup,
// devpts, ...), the desktop's virtual ones (fuse.portal, fuse.gvfsd-fuse), package images
// (squashfs) and automount triggers. A file system mounted twice at the same root (same device
// and folder) counts once. Sorted by path and reversed, the order in which the list shows the drives (Z: to A:).
std::vector<std::string> MountRoots(const std::string& mountinfo);
// Every mount point of /proc/self/mountinfo text.
std::vector<std::string> MountPoints(const std::string& mountinfo);
// The scope of a search on this PC: MountRoots of /proc/self/mountinfo, kSystemFolders and its
// MountPoints.
SearchScope LocalSearchScope();

// What a walk hands over: rows found since the last batch (the image indexes are left to the
// list) and the path it was examining when it handed them over.
struct WalkBatch {
    std::vector<MediaRow> rows;
    std::string examined;
};

struct WalkLimits {
    // A batch is handed over when it holds this many rows, or when this much time has passed
    // since the last one and something was examined.
    std::size_t batchRows = 256;
    std::chrono::milliseconds batchInterval{50};
    // The walk ends once it has found this many files.
    std::size_t maxFiles = kMaxListRows;
};

class MediaWalk {
public:
    using Deliver = std::function<void(WalkBatch&& batch)>;

    // extensions: entries with their leading dot, matched without regard to ASCII case; empty
    // entries match nothing. The walk ends at the next entry once `stop` is set.
    MediaWalk(const SearchScope& scope, const std::vector<std::string>& extensions, const std::atomic<bool>& stop,
              Deliver deliver, WalkLimits limits = {});

    // Walks the scope's roots in order and hands over the last batch, however the walk ended.
    //
    // Every entry of a folder is examined in the order the file system gives them, by the type
    // its folder entry gives (a look at the entry only where the file system gives none). A file
    // whose extension (from the last "." of its name, dot included; none without a ".") is in
    // the list becomes a row with its size, from one fstatat relative to the folder: only
    // matching files are looked at. A symbolic link to a matching file is listed with the
    // file's size. A folder is entered unless the current folder is a system folder or the
    // folder is a mount point; it is opened relative to its parent (openat), never through a
    // symbolic link, so the walk cannot run in a loop. A folder that cannot be opened yields
    // nothing; an entry that vanishes or cannot be examined is skipped.
    // Every folder level holds its parent open: a tree deeper than kMaxDepth below a root is not
    // entered further, which keeps the walk far from the process's descriptor limit.
    void Run();

    static constexpr int kMaxDepth = 256;

private:
    void Scan(int parentFd, const char* name, std::string path, int depth);
    // One entry of the folder open as fd, whose path (ending in "/") is path.
    void Examine(int fd, const std::string& path, const char* name, unsigned char type, bool enter, int depth);
    bool Matches(const char* name) const;
    // Adds a found file and hands the batch over when it is full or due.
    void Found(std::string path, std::int64_t size);
    void HandOver(std::string examined);
    bool Stopped() const { return stop_.load(std::memory_order_relaxed) || found_ >= limits_.maxFiles; }

    std::vector<std::string> roots_;
    std::unordered_set<std::string> extensions_, systemFolders_, mountPoints_;
    const std::atomic<bool>& stop_;
    Deliver deliver_;
    WalkLimits limits_;
    WalkBatch batch_;
    std::size_t found_ = 0;
    // One buffer of folder entries per level of the walk, made when the walk first gets there.
    static constexpr std::size_t kBufferBytes = 32768;
    std::vector<std::unique_ptr<char[]>> buffers_;
    std::chrono::steady_clock::time_point lastHandOver_;
};

} // namespace lodgeview
