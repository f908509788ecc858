#pragma once
// The technician's self-check of a room PC: each check looks at one thing the start-up chain
// and the player need and says what it found, or what is wrong and what to do about it. The
// checks only read: no INI file, registry file or folder is written.
#include "player/service/ServiceExchange.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lodgeview::roomcheck {

struct CheckResult {
    bool ok = false;
    std::string detail;            // what was found, or what is wrong and what to do about it
    std::int64_t milliseconds = 0; // how long the check took
};

// Decimal digits naming a TCP or UDP port, 1 to 65535.
bool IsPort(const std::string& text);

// NGTV.INI of the installation folder: readable; [HTTP] PORT and [SERVER] PORT ports, [SERVER]
// IP set, [PLAYER] Options holding the required options.
CheckResult CheckSettings(const std::string& folder);

// The registry's Path (user's file, then the system-wide ones) names a folder holding an
// executable AutoUpdate/RVAU.
CheckResult CheckUpdater();

// The account running the check may create, rename and replace files in the installation folder
// and may write NGTV.INI.
CheckResult CheckFolderWritable(const std::string& folder);

// [LOGO_VER] VER names a synchronised ad set, and every picture the LOGO lines of NGTV.INI list
// is present.
CheckResult CheckAdSet(const std::string& folder);

// The server of NGTV.INI: host [SERVER] IP, port suffix ":" + [HTTP] PORT when that is set.
// Empty host when IP is empty.
ServerAddress ServerOfSettings(const std::string& folder);

// The server checks in order: IF-ONS-43 answered with the enciphered SUCCESS (the cipher keys
// agree), IF-SCS-17 giving a site name, and the two menu pages answering, each with its time.
// When the first gets no answer at all the other two are not tried (each would wait for its own
// time-out) and fail.
std::vector<CheckResult> CheckServer(const ServerAddress& server, HttpClient& http);

} // namespace lodgeview::roomcheck
