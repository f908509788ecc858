#pragma once
// OvlSync's folder paths: a folder path may or may not end in "/".
#include <string>

namespace lodgeview {

// Creates folder and every missing parent. False only for an empty text: whether the folders
// could be made shows when they are used.
bool MakeDirectory(const std::string& folder);
// The folder part of a file path with its trailing "/" ("/a/b/c.jpg" gives "/a/b/"); "" for a
// bare name.
std::string GetFolderPart(const std::string& path);
// Creates every folder on the way to filePath (not filePath itself).
bool MakePathFolders(const std::string& filePath);

} // namespace lodgeview
