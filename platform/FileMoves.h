#pragma once
// Moves that never replace what is already there, as the Windows move calls behave: the ad set's
// swap and the updater's swap rely on them to keep the old version until the new one is in place;
// and the replacement of a whole file that readers see either old or new.
#include <sys/types.h>

#include <optional>
#include <string>

namespace lodgeview {

// Something (a file, a folder, a link, dangling or not) is at path.
bool PathExists(const std::string& path);

// Renames from to to unless something is already at to (false then, nothing changed). On a file
// system without the kernel's no-replace rename the check and the rename are two steps.
bool RenameNoReplace(const std::string& from, const std::string& to);

// A step of ReplaceFileContents that failed, and its errno.
struct ReplaceFailure {
    const char* step; // "cannot create a temporary file", "cannot write", ...
    int error;
};

// Puts `text` at `path` with permission bits `mode`: a temporary file named tempPrefix + six
// random characters in path's folder is filled, flushed to disk and renamed over path, then the
// folder is flushed. Readers and a crash see the old file or the new one, never a part; on a
// failure the temporary file is gone and the old file untouched.
std::optional<ReplaceFailure> ReplaceFileContents(const std::string& path, const std::string& text, mode_t mode,
                                                  const std::string& tempPrefix);

} // namespace lodgeview
