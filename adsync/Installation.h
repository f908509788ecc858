#pragma once
// Where OvlSync runs: its installation folder and its own name.
#include <string>

namespace lodgeview {

// The folder of the running executable, without a trailing "/": the installation folder, where
// NGTV.INI, the adv folders, adv_test.xml and RVMC are.
std::string GetExeFolder();
// NGTV.INI of the installation folder.
std::string NgtvIniPath(const std::string& folder);
// The executable's file name: the program's application name (message box captions, the
// downloads' User-Agent).
std::string GetAppName();

} // namespace lodgeview
