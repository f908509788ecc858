#pragma once
// The walk of the local media search: every folder under the search roots, listing the files
// whose extension is in the video-extension list. It runs on a background thread and hands what
// it found over in batches; it shares nothing with the thread that reads the batches.
#include "player/mediasearch/MediaList.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <unordered_set>
#include <vector>

namespace lodgeview {

struct SearchScope {
    // Walked in this order; each walk stays on the file system of its root.
    std::vector<std::string> roots;
    // Folders whose files are examined but none of whose sub-folders are entered.
    std::vector<std::string> systemFolders;
};

// The operating system's own folders, treated as the walk treats them: the programs, libraries,
// settings, kernel interfaces and package state no guest's video lives in.
extern const std::vector<std::string> kSystemFolders;

// The mount points of /proc/self/mountinfo text that hold files of their own: every file system
// but the kernel's interfaces and memory-backed ones (proc, sysfs, tmpfs, devtmpfs, cgroup,
// devpts, ...), the desktop's virtual ones (fuse.portal, fuse.gvfsd-fuse), package images
// (squashfs) and automount triggers. A file system mounted twice at the same root (same device
// and folder) counts once. Sorted by path and reversed, as drives were walked from Z: to A:.
std::vector<std::string> MountRoots(const std::string& mountinfo);
// The scope of a search on this PC: MountRoots of /proc/self/mountinfo and kSystemFolders.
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
    MediaWalk(const std::vector<std::string>& extensions, const std::vector<std::string>& systemFolders,
        const std::atomic<bool>& stop, Deliver deliver, WalkLimits limits = {});

    // Walks the roots in order and hands over the last batch, however the walk ended.
    //
    // Every entry of a folder is examined in the order the file system gives them. A file whose
    // extension (from the last "." of its name, dot included; none without a ".") is in the
    // list becomes a row with its size, from one fstatat relative to the folder (only matching
    // files are examined further). A folder is entered unless the current folder is a system
    // folder. Folders are opened relative to their parent (openat), never through a symbolic
    // link, and only when they lie on the root's file system, so the walk cannot run in a loop
    // and does not wander into other mounts (each is a root of its own) or set off an automount.
    // A symbolic link to a matching file is listed with the file's size. A folder that cannot
    // be opened yields nothing; an entry that vanishes or cannot be examined is skipped.
    // Every folder level holds its parent open: a tree deeper than kMaxDepth below a root is not
    // entered further, which keeps the walk far from the process's descriptor limit.
    void Run(const std::vector<std::string>& roots);

    static constexpr int kMaxDepth = 256;

private:
    void Scan(int parentFd, const char* name, std::string path, dev_t device, int depth);
    bool Matches(const char* name) const;
    // Adds a found file and hands the batch over when it is full or due.
    void Found(std::string path, std::int64_t size);
    void HandOver(std::string examined);
    bool Stopped() const { return stop_.load(std::memory_order_relaxed) || found_ >= limits_.maxFiles; }

    std::unordered_set<std::string> extensions_;
    std::unordered_set<std::string> systemFolders_;
    const std::atomic<bool>& stop_;
    Deliver deliver_;
    WalkLimits limits_;
    WalkBatch batch_;
    std::size_t found_ = 0;
    std::chrono::steady_clock::time_point lastHandOver_;
};

} // namespace lodgeview
