/*
 * Finds the executable's folder from the /proc/self/exe link and appends "/"; on a read error
 * ExecutableFolder falls back to "./".
 */
#include "platform/AppPaths.h"

#include <filesystem>

namespace lodgeview {

std::optional<std::string> FindExecutableFolder()
{
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return std::nullopt;
    return exe.parent_path().string() + "/";
}

std::string ExecutableFolder() { return FindExecutableFolder().value_or("./"); }

} // namespace lodgeview
