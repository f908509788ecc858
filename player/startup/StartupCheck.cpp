/*
 * Checks the program's arguments and the registry's install path, then fills the data module with
 * the server host, port suffix, a fixed equipment id, the room number and the site name. The site
 * name comes from the registry, or from the IF-SCS-17 server request when none is stored there,
 * and the result is written back. GetSiteName turns any failed lookup or unusable name into "",
 * and MainCaption then shows the plain caption.
 */
#include "player/startup/StartupCheck.h"

#include "player/config/Registry.h"
#include "platform/Trace.h"
#include "player/service/ServiceExchange.h"

#include <algorithm>
#include <cstdio>

namespace lodgeview {

namespace {

// A name fit for the caption and the registry: one line of text of reasonable length.
bool UsableSiteName(const std::string& name)
{
    // The length is counted in bytes, so bytes of 0x80 and above (multi-byte UTF-8) pass while
    // control bytes and DEL fail; "Seaside\n" is rejected, and "" passes.
    return name.size() <= kMaxSiteNameBytes &&
           std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

} // namespace

std::string GetSiteName(const TDM& dm, HttpClient& http)
{
    try {
        const ServiceReply reply =
            ServiceClient({dm.ServerHost, dm.PortSuffix}, http)
                .ServiceRequest("IF-SCS-17", PlayRecord({{"TP_VIEW", "20"}}), ServiceClient::PduEncoding::Plain);
        // A reply without a result, or one that did not succeed, gives "", which passes the check
        // below and is returned as is.
        const std::string name = reply.HasResult() && reply.Succeeded() ? reply.Result("NM_SITE") : "";
        return UsableSiteName(name) ? name : "";
    } catch (const ServiceError&) {
        // A broken reply is a failed lookup: the next start tries again.
        return "";
    }
}

StartupOutcome RunStartupCheck(const std::vector<std::string>& args, TDM& dm, HttpClient& http)
{
    const std::string installPath = ReadRegText(kNestgateKey, "Path");
    char message[512];
    // Exactly two arguments are needed, the host and then the port suffix; a count of 3, for
    // example, stops start-up with that count in the message.
    if (args.size() != 2) {
        std::snprintf(message, sizeof message, "실행 파라메터가 부족해서 프로그램을 시작할 수 없습니다. [Count : %d]",
                      static_cast<int>(args.size()));
        return {false, message};
    }
    // The argument count is checked first, so its message wins when both checks fail.
    if (installPath.empty()) {
        std::snprintf(message, sizeof message, "레지스트리에 실행 경로가 등록되지 않았습니다.. [Path : %s]", installPath.c_str());
        return {false, message};
    }
    dm.ServerHost = args[0];
    dm.PortSuffix = args[1];
    dm.EquipId = "1";
    dm.RoomNo = kRoomNumber;
    dm.SiteName = ReadRegText(kNestgateKey, "NM_SITE");
    // The looked-up name is stored even when it is "", so the next start finds nothing stored and
    // looks it up again.
    if (dm.SiteName.empty()) {
        dm.SiteName = GetSiteName(dm, http);
        try {
            WriteRegValue(kNestgateKey, "NM_SITE", dm.SiteName);
        } catch (const std::exception& e) {
            // An unwritable registry only costs a lookup at the next start.
            Trace(std::string("site name not stored: ") + e.what());
        }
    }
    // The default outcome is proceed true with an empty message.
    return {};
}

std::string MainCaption(const std::string& siteName)
{
    // Two spaces come before the bracket: "Seaside" gives "Lodgeview TV  [Seaside]".
    return siteName.empty() ? "Lodgeview TV" : "Lodgeview TV  [" + siteName + "]";
}

} // namespace lodgeview
