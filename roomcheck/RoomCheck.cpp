/*
 * Implements the room checks declared in the header. Each reads its source when it runs: NGTV.INI
 * through ReadIniText, the registry through FindRegValue, and the file system through access and
 * stat. Each returns a CheckResult whose detail says what was found or what to do. CheckSettings
 * and CheckAdSet gather every problem before failing. CheckServer runs its three requests in a
 * fixed order on the caller's HttpClient and stamps each result with its own duration.
 */
#include "roomcheck/RoomCheck.h"

#include "platform/AsciiText.h"
#include "platform/Text.h"
#include "player/config/IniFile.h"
#include "player/config/PlayerOptions.h"
#include "player/config/Registry.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>

namespace lodgeview::roomcheck {
namespace {

namespace fs = std::filesystem;

std::string SettingsFile(const std::string& folder) { return (fs::path(folder) / "NGTV.INI").string(); }

std::string Read(const std::string& folder, const char* section, const char* key, const char* defaultValue = "")
{
    return ReadIniText(SettingsFile(folder), section, key, defaultValue, std::string::npos);
}

std::string Join(const std::vector<std::string>& parts, const char* separator)
{
    std::string joined;
    for (const std::string& part : parts)
        joined += (joined.empty() ? "" : separator) + part;
    return joined;
}

std::string AccountName()
{
    // getpwuid yields null when the effective uid has no passwd entry; the numeric uid is named
    // instead.
    const passwd* entry = ::getpwuid(::geteuid());
    return entry != nullptr ? entry->pw_name : std::to_string(::geteuid());
}

CheckResult Fail(std::string detail) { return {false, std::move(detail)}; }

std::string Pictures(std::size_t n) { return std::to_string(n) + (n == 1 ? " picture" : " pictures"); }

} // namespace

bool IsPort(const std::string& text)
{
    // Up to five digits, 1 to 65535.
    const std::optional<std::uint16_t> port = ReadInteger<std::uint16_t>(text);
    // The uint16_t read bounds the value at 65535 and the test here rejects 0; the length test
    // rejects any text over five characters, such as 000080.
    return text.size() <= 5 && port && *port >= 1;
}

CheckResult CheckSettings(const std::string& folder)
{
    const std::string file = SettingsFile(folder);
    // An unreadable file fails at once with the reason errno gives.
    if (::access(file.c_str(), R_OK) != 0)
        return Fail(file + ": " + std::strerror(errno) +
                    " (copy NGTV.INI.default beside it to NGTV.INI, then set the server with SetupPanel)");
    // Problems are collected rather than returned one by one, so a single run names all of them.
    std::vector<std::string> problems;
    const std::string httpPort = Read(folder, "HTTP", "PORT");
    const std::string udpPort = Read(folder, "SERVER", "PORT");
    const std::string ip = Read(folder, "SERVER", "IP");
    if (!IsPort(httpPort))
        problems.push_back("[HTTP] PORT \"" + httpPort + "\" is not a port (set the VOD server's HTTP port with SetupPanel)");
    if (!IsPort(udpPort))
        problems.push_back("[SERVER] PORT \"" + udpPort +
                           "\" is not a port (set the port of the server's announcements with SetupPanel)");
    if (ip.empty())
        problems.push_back("[SERVER] IP is empty (the server finder fills it once it finds a server; or set it with SetupPanel)");
    const std::string options = Read(folder, "PLAYER", "Options");
    std::vector<std::string> missing;
    for (const char* option : kRequiredPlayerOptions) {
        // A plain substring search: an option counts as present wherever its text occurs in the
        // Options value.
        if (options.find(option) == std::string::npos)
            missing.push_back(option);
    }
    if (!missing.empty())
        problems.push_back("[PLAYER] Options lacks " + Join(missing, ", ") + " (RVDM adds them when the start-up chain runs)");
    if (!problems.empty())
        return Fail(file + ": " + Join(problems, "; "));
    // Example: IP vod, HTTP port 8080 and UDP port 9000 give "…NGTV.INI: server vod:8080,
    // announcements on UDP port 9000".
    return {true, file + ": server " + ip + ":" + httpPort + ", announcements on UDP port " + udpPort};
}

CheckResult CheckUpdater()
{
    const std::optional<RegValue> path = FindRegValue(kNestgateKey, "Path");
    // A Path that is set but empty fails like a missing one.
    if (!path || path->text.empty())
        return Fail("the registry value Path is not set in " + Join(RegistryFiles(), " or ") +
                    " (the package writes it to /etc/xdg/Nestgate/registry.ini: reinstall it)");
    const std::string from = " (Path from " + path->file + ")";
    const std::string updater = UpdaterProgram(path->text);
    // An empty string from UpdaterProgram is taken to mean that Path names no folder.
    if (updater.empty())
        return Fail("Path " + path->text + " is not a folder" + from);
    if (::access(updater.c_str(), X_OK) != 0)
        return Fail(updater + ": " + std::strerror(errno) + from + ": install the updater there, the server finder starts it");
    return {true, updater + from};
}

CheckResult CheckFolderWritable(const std::string& folder)
{
    const std::string file = SettingsFile(folder);
    struct stat st = {};
    if (::access(folder.c_str(), W_OK | X_OK) == 0) {
        // A missing NGTV.INI passes, since the writable folder lets it be created. An existing one
        // needs a write permission bit and access W_OK; the bit test matters because access grants
        // root write even on a file with no write bits.
        if (::stat(file.c_str(), &st) != 0 || ((st.st_mode & 0222) != 0 && ::access(file.c_str(), W_OK) == 0))
            return {true, folder + " writable by " + AccountName()};
        // The programs never write a file without any write permission bit, not even as root.
        if ((st.st_mode & 0222) == 0)
            return Fail(file + " is marked read-only: sudo chmod 664 " + file);
    }
    // The folder is blamed when it is the obstacle, otherwise NGTV.INI is.
    const std::string blocked = ::access(folder.c_str(), W_OK | X_OK) != 0 ? folder : file;
    const group* owners = ::stat(blocked.c_str(), &st) == 0 ? ::getgrgid(st.st_gid) : nullptr;
    const std::string user = AccountName();
    // Joining the owning group is advised only when that group is not root's (gid 0) and has write
    // permission; otherwise reinstalling is.
    if (owners != nullptr && st.st_gid != 0 && (st.st_mode & S_IWGRP) != 0)
        return Fail(blocked + " is not writable by " + user + ": the terminal's account must be in the group " + owners->gr_name +
                    ": sudo adduser " + user + " " + owners->gr_name + ", then log in again");
    return Fail(blocked + " is not writable by " + user +
                ": the package gives the installation to the group lodgeview with write permission; reinstall it");
}

CheckResult CheckAdSet(const std::string& folder)
{
    // A missing key reads as 0, the same as no ad set.
    const std::string version = Read(folder, "LOGO_VER", "VER", "0");
    if (version.empty() || version == "0")
        return Fail("no ad set yet ([LOGO_VER] VER " + (version.empty() ? std::string("empty") : version) +
                    "): OvlSync fetches it when the start-up chain runs (log in as the guest)");
    std::set<std::string> listed;
    std::vector<std::string> missing;
    for (const std::string& section : ReadIniSectionNames(SettingsFile(folder))) {
        // LOGO: "path, delay, opacity;" entries of the logo filter's list.
        const std::string logo = ReadIniText(SettingsFile(folder), section, "LOGO", "", std::string::npos);
        // Splits LOGO at each ';' and keeps the text before the first ',', trimmed by TrimBlanks.
        // Example: "a.png, 5, 80;b.png,3,100" gives a.png and b.png.
        for (std::size_t start = 0; start < logo.size();) {
            // find returns npos for a last entry without ';', and the min turns that into the
            // string's end.
            const std::size_t end = std::min(logo.find(';', start), logo.size());
            const std::string entry = logo.substr(start, end - start);
            const std::string path(TrimBlanks(std::string_view(entry).substr(0, entry.find(','))));
            std::error_code ec;
            // insert().second is false for a repeat, so each path is checked and counted once
            // across all sections. The error_code overload returns false instead of throwing, so
            // an unreadable path counts as missing. Relative paths resolve against the current
            // folder.
            if (!path.empty() && listed.insert(path).second && !fs::is_regular_file(path, ec))
                missing.push_back(path);
            start = end + 1;
        }
    }
    if (!missing.empty())
        return Fail("ad set VER " + version + ": " + std::to_string(missing.size()) + " of " + Pictures(listed.size()) +
                    " missing, e.g. " + missing.front() +
                    " (set [LOGO_VER] VER=0 and log in as the guest: OvlSync then fetches the whole set)");
    return {true, "ad set VER " + version + ", " + Pictures(listed.size()) + " present"};
}

ServerAddress ServerOfSettings(const std::string& folder)
{
    const std::string port = Read(folder, "HTTP", "PORT");
    // Example: PORT 8080 gives the suffix :8080; an empty PORT gives no suffix.
    return {Read(folder, "SERVER", "IP"), port.empty() ? "" : ":" + port};
}

std::vector<CheckResult> CheckServer(const ServerAddress& server, HttpClient& http)
{
    // Returns three results, matching the three names main prints, even when there is no host.
    if (server.host.empty())
        return std::vector<CheckResult>(3, Fail("no server address: [SERVER] IP is empty (or give --server HOST:PORT)"));
    const ServiceClient client(server, http);
    const std::string base = client.BaseUrl();
    const RecordFields view = {{"TP_VIEW", "20"}};
    std::vector<CheckResult> results;
    auto start = std::chrono::steady_clock::now();
    // Stamps the last result with the time since the previous one.
    const auto timed = [&] {
        const auto now = std::chrono::steady_clock::now();
        results.back().milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count();
        start = now;
    };

    const std::string body = http.Get(client.FinderUrl("IF-ONS-43", PlayRecord(view)));
    // An empty body is taken as no answer at all.
    if (body.empty()) {
        results.push_back(Fail("no answer to IF-ONS-43 from " + base +
                               ": is the VOD server running, and do [SERVER] IP and [HTTP] PORT name it?"));
        timed();
        // Pads with two identical failures so the count stays three; they keep 0 milliseconds
        // because they are never timed.
        results.resize(3, Fail("not tried: the server does not answer"));
        return results;
    }
    try {
        // FromBody may throw ServiceError, which is caught below as a broken reply.
        const ServiceReply reply = ServiceReply::FromBody(body);
        // HasResult is tested before Succeeded, so an undecipherable reply is told apart from a
        // refusal.
        if (!reply.HasResult())
            results.push_back(Fail(base + " answers IF-ONS-43 with nothing this terminal can decipher (code \"" +
                                   reply.FailureCode() + "\"): not a VOD server of this system, or other cipher keys"));
        else if (!reply.Succeeded())
            results.push_back(Fail(base + " refuses IF-ONS-43 (code \"" + reply.FailureCode() + "\")"));
        else
            results.push_back({true, base + " answers IF-ONS-43"});
    } catch (const ServiceError& e) {
        results.push_back(Fail(base + " answers IF-ONS-43 with a broken reply: " + e.what()));
    }
    timed();

    try {
        const ServiceReply reply = client.ServiceRequest("IF-SCS-17", PlayRecord(view), ServiceClient::PduEncoding::Plain);
        // Without a successful result the site stays empty, so a refusal and a missing NM_SITE
        // both fail with the failure code.
        const std::string site = reply.HasResult() && reply.Succeeded() ? reply.Result("NM_SITE") : "";
        results.push_back(site.empty() ? Fail("IF-SCS-17 gives no site name (code \"" + reply.FailureCode() + "\")")
                                       : CheckResult{true, "site " + site});
    } catch (const ServiceError& e) {
        results.push_back(Fail("IF-SCS-17 gives a broken reply: " + std::string(e.what())));
    }
    timed();

    std::vector<std::string> silent;
    // Both pages are requested even when the first is silent, so the failure names every page that
    // gave nothing.
    for (const char* page : {"/ZUVU_MS/pc/movie.do", "/ZUVU_MS/pc/new_movie.do"}) {
        if (http.Get(base + page).empty())
            silent.push_back(base + page);
    }
    results.push_back(silent.empty() ? CheckResult{true, "movie.do and new_movie.do answer"}
                                     : Fail("no page from " + Join(silent, " and ")));
    timed();
    return results;
}

} // namespace lodgeview::roomcheck
