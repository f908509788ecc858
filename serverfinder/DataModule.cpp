/*
 * Fills TDM with the program's folder and three NGTV.INI values, each empty when missing. For
 * example, an [HTTP] PORT of 8080 gives the PortSuffix ":8080".
 */
#include "serverfinder/DataModule.h"

#include "player/config/IniFile.h"

namespace lodgeview::serverfinder {

void TDM::DataModuleCreate(const std::string& appPath)
{
    AppPath = appPath;
    const std::string port = ReadIniText(IniFile(), "HTTP", "PORT", "");
    PortSuffix = port.empty() ? "" : ":" + port;
    AnnouncePort = ReadIniText(IniFile(), "SERVER", "PORT", "");
    ServerIP = ReadIniText(IniFile(), "SERVER", "IP", "");
}

} // namespace lodgeview::serverfinder
