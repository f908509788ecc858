#pragma once
// The ad/OSD list request (IF-ADV-01, plain GET, no PDU) and the decision whether a sync must
// run. folder is the installation folder, which holds NGTV.INI.
#include "adsync/HttpNet.h"
#include "adsync/MVK_XML_EX.h"

#include <optional>
#include <string>

namespace lodgeview {

// "http://<[SERVER] IP>:<[HTTP] PORT>/ZUVU_SCS/adv.do?CMD=IF-ADV-01&C=20&V=01"; the port is
// 8080 only when the key is absent. Nothing when [SERVER] IP is absent or empty.
std::optional<std::string> AdListUrl(const std::string& folder);

// The reply text of the list request (GetPage); false, without network traffic, when there is
// no server address.
bool RequestAdList(const std::string& folder, std::string& text, const HttpNetLimits& limits = {});

// True when ver differs, byte for byte, from [LOGO_VER] VER (default "0").
bool IsNewVersion(const std::string& folder, const std::string& ver);

// Parses text into data; true when a sync must run: CODE is exactly "0" or "0000" and VER
// (empty when absent) is new.
bool AcceptAdList(const std::string& folder, const std::string& text, AdListData& data);

} // namespace lodgeview
