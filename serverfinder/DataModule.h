#pragma once
// The server finder's settings, read once from NGTV.INI in the program's folder.
#include <string>
#include <vector>

namespace lodgeview::serverfinder {

struct TDM {
    std::string AppPath;      // the program's folder, with a trailing "/"
    std::string PortSuffix;   // [HTTP] PORT as ":" + value, "" when the value is empty
    std::string AnnouncePort; // [SERVER] PORT as written; a number only where it is used
    std::string ServerIP;     // [SERVER] IP; cleared and refilled by the search
    // Senders of announcements in order of first arrival, each once.
    std::vector<std::string> ServerCandidates;

    // appPath ends in "/".
    void DataModuleCreate(const std::string& appPath);
    std::string IniFile() const { return AppPath + "NGTV.INI"; }
};

} // namespace lodgeview::serverfinder
