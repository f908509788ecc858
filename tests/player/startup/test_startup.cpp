// The player's settings from INI fixtures, and the start-up check: parameters, registry, site
// lookup.
#include "platform/Text.h"
#include "player/startup/DataModule.h"
#include "player/startup/StartupCheck.h"

#include "TempFolder.h"
#include "SampleVodServer.h"
#include "cipher/WholeTextCipher.h"
#include "devserver/Faults.h"
#include "player/config/Registry.h"
#include "player/service/ServiceExchange.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>

namespace lodgeview {
namespace {

using test::TempFolder;
using Strings = std::vector<std::string>;

// The cases trace the split rules: an empty field between two delimiters stays, and a leading
// delimiter gives an empty first entry, but one trailing delimiter adds nothing. A delimiter of
// several characters such as ";;" splits as a whole, and an empty delimiter returns the whole text
// as one entry. For example ":a;;:b;;" gives {":a", ":b"}.
TEST(SplitDelimitedList, OptionsAndCaretLists)
{
    const struct {
        const char* text;
        const char* delimiter;
        Strings entries;
    } cases[] = {
        {"", "|", {}},
        {":a=1", "|", {":a=1"}},
        {":a|:b|c", "|", {":a", ":b", "c"}},
        {":a||c", "|", {":a", "", "c"}},
        {":a|", "|", {":a"}},
        {"|:a", "|", {"", ":a"}},
        {":a;;:b;;", ";;", {":a", ":b"}},
        {":a|:b", "", {":a|:b"}},
        {"avi^mp4^", "^", {"avi", "mp4"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitDelimitedList(c.text, c.delimiter), c.entries) << c.text << " at " << c.delimiter;
}

// With no INI file in the folder, every value comes from the module's defaults: no port suffix,
// start mode "0", the "|" delimiter, three player options, both services off, room "100" and
// equipment "1".
TEST(DataModule, DefaultsWithoutAnyFile)
{
    TempFolder folder;
    TDM dm;
    dm.DataModuleCreate(folder.path().string() + "/");
    EXPECT_EQ(dm.PortSuffix, "");
    EXPECT_EQ(dm.StartMode, "0");
    EXPECT_EQ(dm.OptionDelimiter, "|");
    EXPECT_EQ(dm.PlayerOptions, (Strings{":vout-filter=deinterlace", ":deinterlace-mode=linear", "http-caching=4000"}));
    EXPECT_FALSE(dm.IdentifyEnabled);
    EXPECT_FALSE(dm.CartoonEnabled);
    EXPECT_TRUE(dm.RatioList.empty());
    // With an empty ratio list the playback state's index is -1, not 0.
    EXPECT_EQ(PlaybackState(dm).RatioIndex, -1);
    EXPECT_EQ(dm.RoomNo, "100");
    EXPECT_EQ(dm.EquipId, "1");
}

// The fixtures mix the case of sections and keys ("[http]", "port", "mode" beside "VIDEO_EXT" and
// "RATIO"), and every value is still read. Lines end in CR LF.
TEST(DataModule, ReadsEveryKeyWhateverItsCase)
{
    TempFolder folder;
    folder.Put("NGTV.INI", "[http]\r\nport=8080\r\n[PLAYER]\r\ndefault_player=/usr/bin/mpv\r\nmode=1\r\ndelimiter=;\r\n"
                           "options=:a;;sub-filter=logo\r\n[SEARCH]\r\nVIDEO_EXT=avi^mkv\r\n[VIDEO]\r\nRATIO=16:9\r\n");
    folder.Put("NGTV_CONFIG.INI", "[IDENTIFY]\r\nSELECTED=2\r\n");
    folder.Put("CARTOON.INI", "[PRODUCT_MODE]\r\nSELECTED=2\r\n");
    TDM dm;
    dm.DataModuleCreate(folder.path().string() + "/");
    // "port=8080" is stored with its colon, as the suffix that follows the host in a URL.
    EXPECT_EQ(dm.PortSuffix, ":8080");
    EXPECT_EQ(dm.DefaultPlayer, "/usr/bin/mpv");
    EXPECT_EQ(dm.StartMode, "1");
    // Split at ";", the doubled ";;" leaves an empty middle entry, so the options come out as
    // three entries.
    EXPECT_EQ(dm.PlayerOptions, (Strings{":a", "", "sub-filter=logo"}));
    // VIDEO_EXT is a caret list: "avi^mkv" gives {"avi", "mkv"}.
    EXPECT_EQ(dm.VideoExtList, (Strings{"avi", "mkv"}));
    EXPECT_EQ(dm.RatioList, (Strings{"16:9"}));
    EXPECT_EQ(PlaybackState(dm).RatioIndex, 0);
    EXPECT_TRUE(dm.IdentifyEnabled) << "2 or more enables the age check";
    EXPECT_FALSE(dm.CartoonEnabled) << "only exactly 1 enables the cartoon service";
}

TEST(DataModule, ServerPagesComeFromTheHostEvenWithoutPort)
{
    TDM dm;
    dm.ServerHost = "127.0.0.1";
    EXPECT_EQ(dm.ServerPage("/ZUVU_MS/pc/new_movie.do"), "http://127.0.0.1/ZUVU_MS/pc/new_movie.do");
    dm.PortSuffix = ":8080";
    EXPECT_EQ(dm.ServerPage("/ZUVU_MS/pc/movie.do"), "http://127.0.0.1:8080/ZUVU_MS/pc/movie.do");
}

// SelectedValue takes only a whole decimal number, with an optional sign. Empty text, letters,
// trailing characters ("1x") and a value past the int range ("99999999999") all give 0.
TEST(DataModule, SelectedValues)
{
    const struct {
        const char* text;
        int value;
    } cases[] = {{"1", 1}, {"0", 0}, {"-3", -3}, {"", 0}, {"yes", 0}, {"1x", 0}, {"99999999999", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(SelectedValue(c.text), c.value) << c.text;
}

// A registry file of the test's own and the substitute VOD server for the site lookup.
class StartupCheckTest : public ::testing::Test {
protected:
    // The environment variable points the registry at a file in the test's own folder, overwriting
    // any earlier value. TearDown removes the variable before the folder is destroyed.
    void SetUp() override { setenv("NESTGATE_REGISTRY", folder_.Path("registry.ini").c_str(), 1); }
    void TearDown() override { unsetenv("NESTGATE_REGISTRY"); }

    // The doubled backslash in the literal writes a single one into the section name. A test that
    // never calls SetPath has no registry file at all.
    void SetPath(const std::string& path) { folder_.Put("registry.ini", "[Software\\Nestgate]\r\nPath=" + path + "\r\n"); }
    // Run shares dm_ and the real HTTP client across calls, so whatever one run stores in dm_ is
    // still there for the next.
    StartupOutcome Run(const Strings& args) { return RunStartupCheck(args, dm_, http_); }
    // The host and the port suffix: the only argument count the check accepts.
    Strings Args() const { return {"127.0.0.1", server_.portSuffix()}; }
    // Each IF-SCS-17 request in the server's log adds its record, or "?" when it has none, so the
    // size counts lookups.
    std::vector<std::string> SiteLookups()
    {
        std::vector<std::string> records;
        for (const auto& entry : server_.server().Log().Entries())
            if (entry.command == "IF-SCS-17")
                records.push_back(entry.record.value_or("?"));
        return records;
    }

    TempFolder folder_;
    test::SampleVodServer server_;
    CurlHttpClient http_;
    TDM dm_;
};

// Zero, one and three arguments all stop the start, and the message ends with the count given,
// e.g. "[Count : 3]".
TEST_F(StartupCheckTest, WrongParameterCountStopsWithTheCount)
{
    SetPath("/opt/lodgeview");
    for (const Strings& args : {Strings{}, Strings{"127.0.0.1"}, Strings{"a", "b", "c"}}) {
        const StartupOutcome outcome = Run(args);
        EXPECT_FALSE(outcome.proceed);
        EXPECT_EQ(outcome.message,
                  "실행 파라메터가 부족해서 프로그램을 시작할 수 없습니다. [Count : " + std::to_string(args.size()) + "]");
    }
}

// Without SetPath the install path reads as empty. The check stops before it sends any request.
TEST_F(StartupCheckTest, MissingInstallPathStops)
{
    const StartupOutcome outcome = Run(Args());
    EXPECT_FALSE(outcome.proceed);
    EXPECT_EQ(outcome.message, "레지스트리에 실행 경로가 등록되지 않았습니다.. [Path : ]");
    EXPECT_TRUE(SiteLookups().empty());
}

// On the first run no name is stored, so one lookup with the record "TP_VIEW^20" fetches the name.
// The name is written both into dm_ and into the registry under NM_SITE.
TEST_F(StartupCheckTest, SiteNameStoredFetchedOrEmpty)
{
    SetPath("/opt/lodgeview");
    ASSERT_TRUE(Run(Args()).proceed);
    EXPECT_EQ(dm_.ServerHost, "127.0.0.1");
    EXPECT_EQ(dm_.PortSuffix, Args()[1]);
    EXPECT_EQ(dm_.SiteName, "한빛모텔");
    EXPECT_EQ(SiteLookups(), std::vector<std::string>{"TP_VIEW^20"});
    EXPECT_EQ(ReadRegText(kNestgateKey, "NM_SITE"), "한빛모텔");

    ASSERT_TRUE(Run(Args()).proceed);
    EXPECT_EQ(SiteLookups().size(), 1u) << "a stored name is not looked up again";

    // A failed lookup stores the empty name, so the next start asks again.
    WriteRegValue(kNestgateKey, "NM_SITE", "");
    // Each fault replaces the one before. Every failure still lets the player start, and it leaves
    // both dm_ and the registry with an empty name.
    for (const char* fault : {"no-success", "broken-xml", "http-error"}) {
        server_.server().ClearFaults();
        server_.server().SetFault(devserver::ParseFault(fault));
        ASSERT_TRUE(Run(Args()).proceed) << fault;
        EXPECT_EQ(dm_.SiteName, "") << fault;
        EXPECT_EQ(ReadRegText(kNestgateKey, "NM_SITE"), "") << fault;
    }
    // One good lookup plus three failed ones: the empty stored name makes every run ask again.
    EXPECT_EQ(SiteLookups().size(), 4u);
}

// The server killed (its port refuses) or silent (its port never accepts): the player starts
// without the site name after at most the connection time-out, and the next start, with the
// server back, asks again.
TEST_F(StartupCheckTest, WithTheServerGoneThePlayerStartsAndTheNextStartAsks)
{
    // Each round first empties the stored name, so the run must try a lookup against the dead
    // server.
    SetPath("/opt/lodgeview");
    const std::pair<const char*, std::function<void()>> deaths[] = {{"killed", [this] { server_.Kill(); }},
                                                                    {"silent", [this] { server_.Silence(); }}};
    for (const auto& [how, death] : deaths) {
        SCOPED_TRACE(how);
        WriteRegValue(kNestgateKey, "NM_SITE", "");
        death();
        const auto begin = std::chrono::steady_clock::now();
        EXPECT_TRUE(Run(Args()).proceed);
        // The margin is one second over the default connect limit. A silent port never accepts, so
        // only that limit ends the wait.
        EXPECT_LT(std::chrono::steady_clock::now() - begin, HttpLimits{}.connect + std::chrono::seconds(1));
        EXPECT_EQ(dm_.SiteName, "");

        server_.Revive();
        EXPECT_TRUE(Run(Args()).proceed);
        EXPECT_EQ(dm_.SiteName, "한빛모텔");
        // A size of 1 in both rounds means the log read after each revival holds only that
        // revival's lookup.
        EXPECT_EQ(SiteLookups().size(), 1u);
    }
}

// Answers every request with one enciphered reply.
class CannedReply final : public HttpClient {
public:
    // The XML is enciphered once, with the reply key. Get ignores the URL, so the check's
    // deciphering and parsing run without any server.
    explicit CannedReply(const std::string& xml) : body_(EncipherWholeText(kReplyKey, xml)) {}
    std::string Get(const std::string&) override { return body_; }

private:
    std::string body_;
};

TEST_F(StartupCheckTest, SiteNameThatIsNotOneShortLineIsAFailedLookupAndThePlayerStarts)
{
    SetPath("/opt/lodgeview");
    const auto reply = [](const std::string& name) {
        return "<PDU><RESULT><MESSAGE>SUCCESS</MESSAGE><NM_SITE>" + name + "</NM_SITE></RESULT></PDU>";
    };
    // A name with CR LF, with a character reference to a line feed, with a tab, or 5 MiB long
    // counts as a failed lookup: dm_ and the registry stay empty, yet the player starts.
    for (const std::string& name :
         {std::string("한빛\r\n모텔"), std::string("한빛&#10;모텔"), std::string("a\tb"), std::string(5 << 20, 'M')}) {
        CannedReply http(reply(name));
        ASSERT_TRUE(RunStartupCheck(Args(), dm_, http).proceed);
        EXPECT_EQ(dm_.SiteName, "");
        EXPECT_EQ(ReadRegText(kNestgateKey, "NM_SITE"), "");
    }
    // A name of exactly kMaxSiteNameBytes is kept whole, so the limit is inclusive.
    CannedReply longest(reply(std::string(kMaxSiteNameBytes, 'M')));
    ASSERT_TRUE(RunStartupCheck(Args(), dm_, longest).proceed);
    EXPECT_EQ(dm_.SiteName.size(), kMaxSiteNameBytes);
}

// With no site name the caption is the bare title. Otherwise two spaces and the name in square
// brackets follow it.
TEST(MainCaption, TwoBlanksBeforeTheSite)
{
    EXPECT_EQ(MainCaption(""), "Lodgeview TV");
    EXPECT_EQ(MainCaption("한빛모텔"), "Lodgeview TV  [한빛모텔]");
}

} // namespace
} // namespace lodgeview
