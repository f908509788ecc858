#pragma once
// A small tree of files for the media search's tests, in a temporary folder:
//   a.avi (1 572 864 bytes)  MOVIE.AVI  noext  clip.avi.txt  link.avi -> a.avi  loop -> .
//   sub/deep/b.mp4  sys/c.avi  sys/inner/d.avi  locked/e.avi (folder without permissions)
// With ".avi" and ".mp4" a walk of Scope() finds a.avi, MOVIE.AVI,
// link.avi, sub/deep/b.mp4 and sys/c.avi, and e.avi too when permissions do not bind (root).
#include "player/mediasearch/MediaWalk.h"

#include "TempFolder.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace lodgeview::test {

struct MediaFixture {
    MediaFixture()
    {
        namespace fs = std::filesystem;
        const fs::path& r = temp.path();
        for (const char* folder : {"sub/deep", "sys/inner", "locked"})
            fs::create_directories(r / folder);
        for (const char* file :
             {"MOVIE.AVI", "noext", "clip.avi.txt", "sub/deep/b.mp4", "sys/c.avi", "sys/inner/d.avi", "locked/e.avi"})
            temp.Put(file, "x");
        temp.Put("a.avi", "");
        fs::resize_file(r / "a.avi", 1572864);
        fs::create_symlink("a.avi", r / "link.avi");
        fs::create_directory_symlink(".", r / "loop");
        fs::permissions(r / "locked", fs::perms::none);
    }

    std::string Root() const { return temp.path().string(); }
    // The root, with sys as its system folder.
    SearchScope Scope() const { return {{Root()}, {Path("sys")}, {}}; }
    std::string Path(const std::string& name) const { return temp.Path(name); }
    std::vector<std::string> Expected() const
    {
        std::vector<std::string> found{Path("MOVIE.AVI"), Path("a.avi"), Path("link.avi"), Path("sub/deep/b.mp4"),
                                       Path("sys/c.avi")};
        if (!PermissionsBind())
            found.push_back(Path("locked/e.avi"));
        std::sort(found.begin(), found.end());
        return found;
    }
    static bool PermissionsBind() { return ::geteuid() != 0; }

    TempFolder temp;
    const std::vector<std::string> extensions{".avi", ".mp4", ""};
};

} // namespace lodgeview::test
