/*
 * Tests the installation checks and the server check. CheckSettings, CheckAdSet,
 * CheckFolderWritable and CheckUpdater each read files that the tests place in one temporary
 * folder, and each returns a CheckResult whose ok flag and detail text are asserted. CheckServer
 * is run three ways: against a sample VOD server with one fault injected per command or page,
 * against a closed loopback port and a stalled one, and with no address at all. Cases inside a
 * test share the folder, so each case rewrites its files before checking.
 */
#include "roomcheck/RoomCheck.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "LoopbackPort.h"
#include "SampleVodServer.h"
#include "ScopedEnv.h"
#include "TempFolder.h"
#include "devserver/Faults.h"

namespace lodgeview::roomcheck {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::ScopedEnv;
using test::TempFolder;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr char kHealthy[] = "[HTTP]\r\nPORT=8080\r\n[SERVER]\r\nIP=127.0.0.5\r\nPORT=9100\r\n[PLAYER]\r\n"
                            "Options=:vout-filter=deinterlace|sub-filter=logo|aspect-ratio=16:9|no-video-title-show\r\n";

class InstallationTest : public ::testing::Test {
protected:
    // Ends in "/" because the checks join file names straight onto the folder, as the expected
    // text Folder() + "NGTV.INI" further down shows.
    std::string Folder() const { return folder_.path().string() + "/"; }

    TempFolder folder_;
};

TEST_F(InstallationTest, SettingsNeedThePortsTheServerAndTheOptions)
{
    // Every text in named must appear in the one detail, so a single check reports all the faults
    // in a file together, not just the first.
    const struct {
        std::string ini;
        bool ok;
        std::vector<std::string> named;
    } cases[] = {
        {kHealthy, true, {"server 127.0.0.5:8080, announcements on UDP port 9100"}},
        {"[HTTP]\r\nPORT=\r\n[SERVER]\r\nIP=\r\nPORT=\r\n",
         false,
         {"[HTTP] PORT \"\" is not a port", "[SERVER] PORT \"\"", "[SERVER] IP is empty",
          "lacks sub-filter=logo, aspect-ratio=16:9, no-video-title-show"}},
        {"[HTTP]\r\nPORT=65536\r\n[SERVER]\r\nIP=127.0.0.5\r\nPORT=0\r\n[PLAYER]\r\nOptions=aspect-ratio=16:9\r\n",
         false,
         {"[HTTP] PORT \"65536\"", "[SERVER] PORT \"0\"", "lacks sub-filter=logo, no-video-title-show"}},
    };
    for (const auto& c : cases) {
        // Put replaces NGTV.INI, so each case sees only its own settings.
        folder_.Put("NGTV.INI", c.ini);
        const CheckResult result = CheckSettings(Folder());
        EXPECT_EQ(result.ok, c.ok) << result.detail;
        for (const std::string& text : c.named)
            EXPECT_THAT(result.detail, HasSubstr(text));
    }
    fs::remove(folder_.path() / "NGTV.INI");
    // With the file gone, the detail carries the system's error text for the missing file.
    EXPECT_THAT(CheckSettings(Folder()).detail, HasSubstr("No such file or directory"));
}

TEST_F(InstallationTest, AdSetNeedsAVersionAndEveryListedPicture)
{
    // Only logo/logo is created. The slogo folder never exists, so gone stays missing.
    fs::create_directories(folder_.path() / "adv/logo/logo");
    const std::string present = folder_.Path("adv/logo/logo/3000_lodge.png");
    const std::string gone = folder_.Path("adv/logo/slogo/4000_night.png");
    folder_.Put("adv/logo/logo/3000_lodge.png", "png");
    // As OvlSync writes it: the first picture also comes first for 1 ms.
    const std::string main = "[MAIN]\r\nLOGO=" + present + ", 1, 0; " + present + ", 3000, 255;\r\n";

    folder_.Put("NGTV.INI", main);
    // Without [LOGO_VER], the version counts as 0, which is reported as no ad set yet.
    EXPECT_THAT(CheckAdSet(Folder()).detail, HasSubstr("no ad set yet ([LOGO_VER] VER 0)"));

    // present is listed twice but counts as 1 picture, so pictures are counted once per distinct
    // path. The empty [EVENT] LOGO adds none.
    folder_.Put("NGTV.INI", "[LOGO_VER]\r\nVER=a1b2\r\n" + main + "[EVENT]\r\nLOGO=\r\n");
    const CheckResult complete = CheckAdSet(Folder());
    EXPECT_TRUE(complete.ok);
    EXPECT_EQ(complete.detail, "ad set VER a1b2, 1 picture present");

    folder_.Put("NGTV.INI",
                "[LOGO_VER]\r\nVER=a1b2\r\n" + main + "[ADULT]\r\nLOGO=" + gone + ", 1, 0; " + gone + ", 4000, 255;\r\n");
    const CheckResult incomplete = CheckAdSet(Folder());
    EXPECT_FALSE(incomplete.ok);
    // [ADULT] adds gone twice, which makes 2 distinct pictures, 1 of them missing. The detail
    // names an example of the missing pictures.
    EXPECT_THAT(incomplete.detail, HasSubstr("1 of 2 pictures missing, e.g. " + gone));
}

TEST_F(InstallationTest, FolderAndSettingsMustBeWritable)
{
    folder_.Put("NGTV.INI", kHealthy);
    EXPECT_TRUE(CheckFolderWritable(Folder()).ok);
    // No write permission bit: the programs leave the file alone even as root.
    fs::permissions(folder_.path() / "NGTV.INI", fs::perms::owner_read | fs::perms::group_read);
    const CheckResult readOnly = CheckFolderWritable(Folder());
    EXPECT_FALSE(readOnly.ok);
    // The failure detail carries the chmod command that would make the file writable.
    EXPECT_EQ(readOnly.detail, Folder() + "NGTV.INI is marked read-only: sudo chmod 664 " + Folder() + "NGTV.INI");
}

TEST_F(InstallationTest, UpdaterFromTheRegistrysPath)
{
    const std::string registry = folder_.Path("registry.ini");
    // CheckUpdater finds the registry file through NESTGATE_REGISTRY, as the detail on the
    // empty-Path case names this file.
    const ScopedEnv env("NESTGATE_REGISTRY", registry.c_str());
    // Rewrites the registry's Path and reruns the check, so each call reflects only that Path.
    const auto check = [&](const std::string& path) {
        folder_.Put("registry.ini", "[Software\\Nestgate]\r\nPath=" + path + "\r\n");
        return CheckUpdater();
    };
    EXPECT_THAT(check("").detail, HasSubstr("the registry value Path is not set in " + registry));
    EXPECT_THAT(check(folder_.Path("none")).detail, HasSubstr("none is not a folder"));
    const std::string updater = folder_.Path("AutoUpdate/RVAU");
    // The folder exists but holds no AutoUpdate/RVAU, so the detail names the expected updater
    // path.
    EXPECT_THAT(check(folder_.path().string()).detail, HasSubstr(updater + ": No such file or directory"));
    fs::create_directories(folder_.path() / "AutoUpdate");
    folder_.Put("AutoUpdate/RVAU", "#!/bin/sh\n");
    // The file exists but has no execute permission yet, so the check still fails.
    EXPECT_FALSE(check(folder_.path().string()).ok) << "not executable";
    fs::permissions(updater, fs::perms::owner_all);
    const CheckResult found = check(folder_.path().string());
    EXPECT_TRUE(found.ok);
    // On success, the detail names both the updater and the registry file the Path came from.
    EXPECT_EQ(found.detail, updater + " (Path from " + registry + ")");
}

class ServerCheckTest : public ::testing::Test {
protected:
    // The server is given as an address plus a ":port" suffix.
    std::vector<CheckResult> Check() { return CheckServer({"127.0.0.1", server_.portSuffix()}, http_); }

    test::SampleVodServer server_;
    CurlHttpClient http_{HttpLimits{1000ms, 1000ms}};
};

TEST_F(ServerCheckTest, HealthyServerAnswersEveryCheck)
{
    const std::vector<CheckResult> results = Check();
    // Three lines: IF-ONS-43, then the site name from IF-SCS-17, then the two page requests.
    ASSERT_EQ(results.size(), 3u);
    for (const CheckResult& r : results)
        EXPECT_TRUE(r.ok) << r.detail;
    EXPECT_EQ(results[1].detail, "site 한빛모텔");
    std::vector<std::string> asked;
    for (const auto& entry : server_.server().Log().Entries())
        asked.push_back(entry.command.empty() ? entry.path : entry.command + " " + entry.record.value_or(""));
    EXPECT_THAT(asked, ::testing::ElementsAre("IF-ONS-43 TP_VIEW^20", "IF-SCS-17 TP_VIEW^20", "/ZUVU_MS/pc/movie.do",
                                              "/ZUVU_MS/pc/new_movie.do"));
}

TEST_F(ServerCheckTest, EachFaultFailsItsOwnLine)
{
    // line is the index of the one result the fault must fail. The other two must stay ok.
    const struct {
        const char* fault;
        std::size_t line;
        const char* named;
    } cases[] = {
        {"no-success,match=IF-ONS-43", 0, "refuses IF-ONS-43 (code \"E900\")"},
        {"broken-base64,match=IF-ONS-43", 0, "with nothing this terminal can decipher"},
        {"broken-xml,match=IF-ONS-43", 0, "with a broken reply"},
        {"no-success,match=IF-SCS-17", 1, "IF-SCS-17 gives no site name (code \"E900\")"},
        {"http-error,match=/ZUVU_MS/pc/new_movie.do", 2, "no page from http://127.0.0.1"},
    };
    for (const auto& c : cases) {
        // Clears the previous case's fault so that only this case's fault acts.
        server_.server().ClearFaults();
        server_.server().SetFault(devserver::ParseFault(c.fault));
        const std::vector<CheckResult> results = Check();
        for (std::size_t i = 0; i < results.size(); ++i) {
            EXPECT_EQ(results[i].ok, i != c.line) << c.fault << ": " << results[i].detail;
        }
        EXPECT_THAT(results[c.line].detail, HasSubstr(c.named));
    }
    // The last case's http-error on new_movie.do is still set, and the detail names exactly that
    // page, not movie.do.
    EXPECT_THAT(Check()[2].detail, AllOf(HasSubstr("new_movie.do"), Not(HasSubstr("/movie.do"))));
}

TEST(ServerCheck, SilentServerIsAskedOnceWithinTheTimeLimit)
{
    CurlHttpClient http(HttpLimits{500ms, 500ms});
    test::LoopbackPort closed, stalled;
    // closed refuses connections. stalled is left not answering, so only the time limit ends the
    // request.
    stalled.Stall();
    for (const test::LoopbackPort* port : {&closed, &stalled}) {
        const auto start = std::chrono::steady_clock::now();
        const std::vector<CheckResult> results = CheckServer({"127.0.0.1", ":" + std::to_string(port->port())}, http);
        // With 500 ms limits, finishing under 1500 ms shows the server is asked only once and the
        // later lines are not retried.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
        ASSERT_EQ(results.size(), 3u);
        EXPECT_THAT(results[0].detail, HasSubstr("no answer to IF-ONS-43 from http://127.0.0.1:"));
        // The page line does not try again. It reports that it was not tried.
        EXPECT_EQ(results[2].detail, "not tried: the server does not answer");
    }
    // With an empty address, every line reports that there is no server address.
    for (const CheckResult& r : CheckServer({"", ""}, http))
        EXPECT_THAT(r.detail, HasSubstr("no server address"));
}

} // namespace
} // namespace lodgeview::roomcheck
