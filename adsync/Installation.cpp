/*
 * Finds the installation folder from the running executable's folder, and names the program by its
 * short invocation name.
 */
#include "adsync/Installation.h"

#include "platform/AppPaths.h"

#include <errno.h>

namespace lodgeview {

std::string GetExeFolder()
{
    std::string folder = ExecutableFolder();
    // Keeps a lone "/" whole.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string NgtvIniPath(const std::string& folder) { return folder + "/NGTV.INI"; }

std::string GetAppName() { return program_invocation_short_name; }

} // namespace lodgeview
