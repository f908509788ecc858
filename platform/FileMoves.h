#pragma once
// Moves that never replace what is already there, as the Windows move calls behave: the ad set's
// swap and the updater's swap rely on them to keep the old version until the new one is in place.
#include <string>

namespace lodgeview {

// Something (a file, a folder, a link, dangling or not) is at path.
bool PathExists(const std::string& path);

// Renames from to to unless something is already at to (false then, nothing changed). On a file
// system without the kernel's no-replace rename the check and the rename are two steps.
bool RenameNoReplace(const std::string& from, const std::string& to);

} // namespace lodgeview
