/*
 * Checks how registry values are found in and written to INI files picked by environment
 * variables. RegistryFilePath and RegistryFiles turn NESTGATE_REGISTRY, XDG_CONFIG_HOME,
 * XDG_CONFIG_DIRS and HOME into the user's file and an ordered search list. FindRegValue and
 * ReadRegText take each value from the first listed file whose key holds it, while WriteRegValue
 * writes only the user's file. A read creates a missing key in the user's file, a write to a key
 * found nowhere fails without writing, and key and value names match regardless of case.
 */
#include "player/config/Registry.h"

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScopedEnv.h"
#include "TempFolder.h"
#include "player/config/IniFile.h"

namespace lodgeview {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::TempFolder;

// The trailing backslash is dropped in the file, whose section header reads [Software\Nestgate].
constexpr char kKey[] = "Software\\Nestgate\\";

// Points NESTGATE_REGISTRY at one file in a folder that does not exist yet. Members initialise in
// declaration order, so folder_ must stay before file_ and registry_, which use it.
class RegistryTest : public ::testing::Test {
protected:
    TempFolder folder_;
    // The folder does not exist yet: the first write creates it.
    const std::string file_ = folder_.Path("config/Nestgate/registry.ini");
    const ScopedEnv registry_{"NESTGATE_REGISTRY", file_.c_str()};
};

TEST(RegistryFilePath, FollowsEnvironment)
{
    // An empty NESTGATE_REGISTRY counts as unset, and an empty or relative XDG_CONFIG_HOME falls
    // back to $HOME/.config; for example XDG_CONFIG_HOME=relative gives
    // /home/guest/.config/Nestgate/registry.ini.
    const struct {
        const char* registry;
        const char* xdg;
        const char* expected;
    } cases[] = {
        {"/srv/reg.ini", "/xdg", "/srv/reg.ini"},
        {"", "/xdg", "/xdg/Nestgate/registry.ini"},
        {nullptr, "/xdg", "/xdg/Nestgate/registry.ini"},
        {nullptr, nullptr, "/home/guest/.config/Nestgate/registry.ini"},
        {nullptr, "", "/home/guest/.config/Nestgate/registry.ini"},
        {nullptr, "relative", "/home/guest/.config/Nestgate/registry.ini"},
    };
    const ScopedEnv home("HOME", "/home/guest");
    for (const auto& c : cases) {
        const ScopedEnv registry("NESTGATE_REGISTRY", c.registry);
        const ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        EXPECT_EQ(RegistryFilePath(), c.expected) << (c.registry ? c.registry : "(unset)") << " " << (c.xdg ? c.xdg : "(unset)");
    }
}

TEST(RegistryFiles, UserFileThenSystemWide)
{
    // A set NESTGATE_REGISTRY replaces the whole list. An unset or empty XDG_CONFIG_DIRS falls
    // back to /etc/xdg, and in /a::relative:/b/ the empty and relative entries are skipped while
    // /b/ gets no doubled slash.
    const struct {
        const char* registry;
        const char* dirs;
        std::vector<std::string> expected;
    } cases[] = {
        {"/srv/reg.ini", "/site", {"/srv/reg.ini"}},
        {nullptr, nullptr, {"/xdg/Nestgate/registry.ini", "/etc/xdg/Nestgate/registry.ini"}},
        {nullptr, "", {"/xdg/Nestgate/registry.ini", "/etc/xdg/Nestgate/registry.ini"}},
        {nullptr, "/a::relative:/b/", {"/xdg/Nestgate/registry.ini", "/a/Nestgate/registry.ini", "/b/Nestgate/registry.ini"}},
    };
    const ScopedEnv xdg("XDG_CONFIG_HOME", "/xdg");
    for (const auto& c : cases) {
        const ScopedEnv registry("NESTGATE_REGISTRY", c.registry);
        const ScopedEnv dirs("XDG_CONFIG_DIRS", c.dirs);
        EXPECT_EQ(RegistryFiles(), c.expected) << (c.dirs ? c.dirs : "(unset)");
    }
}

// No $NESTGATE_REGISTRY: the user's file in $XDG_CONFIG_HOME, not there yet, before two
// system-wide files, as an installation leaves them.
class SystemWideRegistryTest : public ::testing::Test {
protected:
    // Both site files hold Path, so site2's /old is shadowed by site1; Room is only in site2, so a
    // read must go past site1 to find it.
    SystemWideRegistryTest()
    {
        for (const char* site : {"site1", "site2"})
            fs::create_directories(folder_.path() / site / "Nestgate");
        folder_.Put("site1/Nestgate/registry.ini", kSite1);
        folder_.Put("site2/Nestgate/registry.ini", "[Software\\Nestgate]\r\nPath=/old\r\nRoom=7\r\n");
    }

    static constexpr char kSite1[] = "[Software\\Nestgate]\r\nPath=/opt/lodgeview\r\n";
    TempFolder folder_;
    const std::string user_ = folder_.Path("user/Nestgate/registry.ini");
    // A null value leaves NESTGATE_REGISTRY unset, so the search list is the user's file, then
    // site1, then site2.
    const ScopedEnv registry_{"NESTGATE_REGISTRY", nullptr};
    const ScopedEnv home_{"XDG_CONFIG_HOME", folder_.Path("user").c_str()};
    const ScopedEnv dirs_{"XDG_CONFIG_DIRS", (folder_.Path("site1") + ":" + folder_.Path("site2")).c_str()};
};

TEST_F(SystemWideRegistryTest, ReadsEachValueFromTheFirstFileThatHoldsIt)
{
    // "path" finds Path because names ignore case, and the result names site1, the first file that
    // holds it.
    const std::optional<RegValue> path = FindRegValue(kKey, "path");
    ASSERT_TRUE(path);
    EXPECT_EQ(path->text, "/opt/lodgeview");
    EXPECT_EQ(path->file, folder_.Path("site1/Nestgate/registry.ini"));
    EXPECT_EQ(ReadRegText(kKey, "Room"), "7");
    EXPECT_FALSE(FindRegValue(kKey, "NM_SITE"));
    EXPECT_EQ(ReadRegText(kKey, "NM_SITE"), "");
    // The key exists system-wide: opening it creates nothing in the user's file.
    EXPECT_FALSE(fs::exists(user_));
}

TEST_F(SystemWideRegistryTest, WritesGoToTheUsersFileWhichHidesTheSystemWideValues)
{
    // No earlier read is needed: the key exists system-wide, so the write succeeds and creates the
    // user's file with the section.
    EXPECT_TRUE(WriteRegValue(kKey, "NM_SITE", "한빛모텔"));
    EXPECT_TRUE(WriteRegValue(kKey, "Room", ""));
    EXPECT_EQ(folder_.Get("user/Nestgate/registry.ini"), "[Software\\Nestgate]\r\nNM_SITE=한빛모텔\r\nRoom=\r\n");
    EXPECT_EQ(folder_.Get("site1/Nestgate/registry.ini"), kSite1);
    EXPECT_EQ(ReadRegText(kKey, "NM_SITE"), "한빛모텔");
    // An empty value in the user's file still hides Room=7 from site2, while Path, absent there,
    // keeps coming from site1.
    EXPECT_EQ(ReadRegText(kKey, "Room"), "");
    EXPECT_EQ(ReadRegText(kKey, "Path"), "/opt/lodgeview");
}

TEST_F(SystemWideRegistryTest, KeyMissingEverywhereIsCreatedInTheUsersFileOnly)
{
    // Other exists in no file, so the write fails and the user's file is not even created.
    EXPECT_FALSE(WriteRegValue("Software\\Other\\", "x", "1"));
    EXPECT_FALSE(fs::exists(user_));
    // This read creates the empty section in the user's file, after which the same write succeeds.
    EXPECT_EQ(ReadRegText("Software\\Other\\", "x"), "");
    EXPECT_EQ(folder_.Get("user/Nestgate/registry.ini"), "[Software\\Other]\r\n");
    EXPECT_TRUE(WriteRegValue("Software\\Other\\", "x", "1"));
}

TEST_F(RegistryTest, ReadCreatesKeyOnce)
{
    EXPECT_EQ(ReadRegText(kKey, "Room"), "");
    // The second read matches the first one's section despite case and the missing trailing
    // backslash, so no second section is added.
    EXPECT_EQ(ReadRegText("software\\nestgate", "Room"), "");
    EXPECT_EQ(folder_.Get("config/Nestgate/registry.ini"), "[Software\\Nestgate]\r\n");
}

TEST_F(RegistryTest, WriteToMissingKeyReturnsFalseAndWritesNothing)
{
    EXPECT_FALSE(WriteRegValue(kKey, "Room", "101"));
    EXPECT_FALSE(fs::exists(file_));

    // Reading another key creates only that key's section; Nestgate is still missing and the write
    // still fails.
    ReadRegText("Software\\Other\\", "x");
    EXPECT_FALSE(WriteRegValue(kKey, "Room", "101"));
    EXPECT_EQ(folder_.Get("config/Nestgate/registry.ini"), "[Software\\Other]\r\n");
}

TEST_F(RegistryTest, WrittenValueReadsBackUncut)
{
    const std::string longValue(5000, 'x');
    ReadRegText(kKey, "Room");
    EXPECT_TRUE(WriteRegValue(kKey, "Room", "101", RegValueKind::Integer));
    // Value names match regardless of case, so this replaces Room rather than adding an entry, and
    // ROOM then reads 102.
    EXPECT_TRUE(WriteRegValue("SOFTWARE\\Nestgate", "room", "102", RegValueKind::Integer));
    EXPECT_TRUE(WriteRegValue(kKey, "Banner", longValue));
    EXPECT_TRUE(WriteRegValue(kKey, "Menu", "Movies=1|News=2", RegValueKind::String));
    EXPECT_EQ(ReadRegText(kKey, "ROOM"), "102");
    EXPECT_EQ(ReadRegText(kKey, "Banner"), longValue);
    EXPECT_EQ(ReadRegText(kKey, "Menu"), "Movies=1|News=2");
}

TEST_F(RegistryTest, ChecksIntegerAndBooleanValues)
{
    ReadRegText(kKey, "x");
    // Integer accepts only a plain decimal from -2147483648 to 2147483647, with no leading space,
    // fraction or trailing letters; Boolean accepts only 0 or 1.
    const struct {
        RegValueKind kind;
        const char* value;
        bool valid;
    } cases[] = {
        {RegValueKind::Integer, "0", true},
        {RegValueKind::Integer, "-2147483648", true},
        {RegValueKind::Integer, "2147483647", true},
        {RegValueKind::Integer, "2147483648", false},
        {RegValueKind::Integer, "-2147483649", false},
        {RegValueKind::Integer, "", false},
        {RegValueKind::Integer, "12a", false},
        {RegValueKind::Integer, " 12", false},
        {RegValueKind::Integer, "1.5", false},
        {RegValueKind::Boolean, "0", true},
        {RegValueKind::Boolean, "1", true},
        {RegValueKind::Boolean, "2", false},
        {RegValueKind::Boolean, "true", false},
        {RegValueKind::Boolean, "", false},
        {RegValueKind::Float, "1.5", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " as kind " + std::to_string(static_cast<int>(c.kind)));
        // Resets the value each round with the default kind, so a rejected write can be seen to
        // leave the old text.
        WriteRegValue(kKey, "Value", "before");
        if (c.valid) {
            EXPECT_TRUE(WriteRegValue(kKey, "Value", c.value, c.kind));
            EXPECT_EQ(ReadRegText(kKey, "Value"), c.value);
        } else {
            // A rejected value throws std::invalid_argument instead of returning false, and the
            // stored value stays as it was.
            EXPECT_THROW(WriteRegValue(kKey, "Value", c.value, c.kind), std::invalid_argument);
            EXPECT_EQ(ReadRegText(kKey, "Value"), "before");
        }
    }
}

} // namespace
} // namespace lodgeview
