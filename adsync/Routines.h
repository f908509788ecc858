#pragma once
// The small routines every part of OvlSync shares: folders, the installation folder, numbers
// in server texts and the debug trace. Paths use "/"; a folder path may or may not end in one.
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
// The folder of the running executable, without a trailing "/": the installation folder, where
// NGTV.INI, the adv folders, adv_test.xml and RVMC are.
std::string GetExeFolder();
// NGTV.INI of the installation folder.
std::string NgtvIniPath(const std::string& folder);
// The executable's file name: the program's application name (message box captions, the
// downloads' User-Agent).
std::string GetAppName();

// The integer a server text starts with: leading blanks skipped, an optional sign, decimal
// digits up to the first other character; 0 without digits. Saturates instead of overflowing.
long long TextToInteger(const std::string& text);

// One line to the debug output: the format filled printf-style, followed by the site
// "::[<source file>][<line>]". A trailing newline of the format is the line's end.
[[gnu::format(printf, 3, 4)]] void DebugTraceAt(const char* file, int line, const char* format, ...);

} // namespace lodgeview

#define DebugTrace(...) ::lodgeview::DebugTraceAt(__FILE__, __LINE__, __VA_ARGS__)
