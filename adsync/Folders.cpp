/*
 * Creates folders for file paths, cutting a path at its last '/'. create_directories' error code
 * is ignored, so callers learn of a failure only when they use the folder.
 */
#include "adsync/Folders.h"

#include <filesystem>

namespace lodgeview {

bool MakeDirectory(const std::string& folder)
{
    if (folder.empty())
        return false;
    std::error_code ec;
    // The error_code overload keeps a failure from throwing.
    std::filesystem::create_directories(folder, ec);
    return true;
}

std::string GetFolderPart(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool MakePathFolders(const std::string& filePath)
{
    const std::string folder = GetFolderPart(filePath);
    if (!folder.empty())
        MakeDirectory(folder);
    return true;
}

} // namespace lodgeview
