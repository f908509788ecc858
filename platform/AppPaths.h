#pragma once
#include <optional>
#include <string>

namespace lodgeview {

// Folder of the running executable with a trailing "/": the installation folder, where every
// program, library, INI file and picture of the system lives. Libraries use it as "the folder
// of the program that loaded me".
std::string ExecutableFolder();

// The same, or nothing when the executable's path cannot be found (ExecutableFolder then gives
// "./").
std::optional<std::string> FindExecutableFolder();

} // namespace lodgeview
