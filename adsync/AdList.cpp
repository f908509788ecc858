/*
 * Builds the ad list request address from NGTV.INI in the installation folder and fetches the
 * reply with a short-lived CMVK_HTTPNet. It then decides from the parsed reply whether a sync
 * runs: CODE must signal success and VER must differ from the stored [LOGO_VER] VER.
 */
#include "adsync/AdList.h"

#include "adsync/Installation.h"
#include "player/config/IniFile.h"

namespace lodgeview {

std::optional<std::string> AdListUrl(const std::string& folder)
{
    const std::string port = ReadIniText(NgtvIniPath(folder), "HTTP", "PORT", "8080", kToolIniValueMax);
    const std::string host = ReadIniText(NgtvIniPath(folder), "SERVER", "IP", "", kToolIniValueMax);
    if (host.empty())
        return std::nullopt;
    return "http://" + host + ":" + port + "/ZUVU_SCS/adv.do?CMD=IF-ADV-01&C=20&V=01";
}

bool RequestAdList(const std::string& folder, std::string& text, const HttpNetLimits& limits)
{
    const std::optional<std::string> url = AdListUrl(folder);
    // With no address the call short-circuits and no client is built; the client is a temporary,
    // so its error code is gone once this returns.
    return url && CMVK_HTTPNet(nullptr, nullptr, nullptr, limits).GetPage(*url, text);
}

bool IsNewVersion(const std::string& folder, const std::string& ver)
{
    return ver != ReadIniText(NgtvIniPath(folder), "LOGO_VER", "VER", "0", kToolIniValueMax);
}

bool AcceptAdList(const std::string& folder, const std::string& text, AdListData& data)
{
    if (!ParseAdList(text, data))
        return false;
    const std::string code = Field(data.resultFields, "CODE");
    // The INI is read for the version only after CODE has passed.
    return (code == "0" || code == "0000") && IsNewVersion(folder, Field(data.resultFields, "VER"));
}

} // namespace lodgeview
