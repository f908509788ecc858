// The ad/OSD list: the request's address, the reply read from CP949, and the decision.
#include "AdSyncFixture.h"

#include "platform/CodePage.h"

#include <gmock/gmock.h>

namespace lodgeview::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(AdListUrl, FromServerAndPortOfNgtvIni)
{
    struct Case {
        const char* ini;
        const char* url; // "" for none
    };
    const Case cases[] = {
        {"[SERVER]\r\nIP=10.0.0.5\r\n[HTTP]\r\nPORT=9090\r\n", "http://10.0.0.5:9090/ZUVU_SCS/adv.do?CMD=IF-ADV-01&C=20&V=01"},
        {"[SERVER]\r\nIP=10.0.0.5\r\n", "http://10.0.0.5:8080/ZUVU_SCS/adv.do?CMD=IF-ADV-01&C=20&V=01"},
        // A key that is there but empty is not the default.
        {"[SERVER]\r\nIP=10.0.0.5\r\n[HTTP]\r\nPORT=\r\n", "http://10.0.0.5:/ZUVU_SCS/adv.do?CMD=IF-ADV-01&C=20&V=01"},
        {"[SERVER]\r\nIP=\r\n[HTTP]\r\nPORT=9090\r\n", ""},
        {"[HTTP]\r\nPORT=9090\r\n", ""},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        folder.Put("NGTV.INI", c.ini);
        const std::optional<std::string> url = AdListUrl(folder.path().string());
        EXPECT_EQ(url.value_or(""), c.url) << c.ini;
    }
}

class AdListTest : public AdSyncTest {};

TEST_F(AdListTest, TheRequestReachesTheServerAndItsReplyIsRead)
{
    Picture("MAIN", "logo/b.png", "bb");
    Picture("MAIN", "logo/a.png", "a");
    Picture("EVENT", "promo/7000 배너.png", "ccc");
    const AdListData data = ServerList();
    const std::vector<devserver::LogEntry> log = Server().Log().Entries();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].target, "/ZUVU_SCS/adv.do?CMD=IF-ADV-01&C=20&V=01");

    EXPECT_EQ(Field(data.resultFields, "CODE"), "0000");
    EXPECT_THAT(data.categoryOrder, ElementsAre("EVENT", "MAIN"));
    const std::vector<OsdItem>& event = data.categories.at("EVENT");
    ASSERT_EQ(event.size(), 1u);
    EXPECT_EQ(Field(event[0], "NM_LOCALPATH"), "promo\\7000 배너.png");
    EXPECT_EQ(Field(event[0], "FILE_SIZE"), "3");
    EXPECT_EQ(Field(event[0], "DELAY"), "7000");
    EXPECT_EQ(data.categories.at("MAIN").size(), 2u);

    WriteIniText(Ini(), "SERVER", "IP", "");
    std::string text;
    EXPECT_FALSE(RequestAdList(Folder(), text, TestLimits()));
    EXPECT_EQ(Server().Log().Entries().size(), 1u);
}

TEST(ParseAdList, CategoriesResultFieldsAndTheCodePage)
{
    // Declared UTF-8 but read as CP949, as the terminals read it.
    const std::string reply = Utf8ToCp949(R"(<?xml version="1.0" encoding="UTF-8"?>
<PDU>
  <RESULT><CODE>0</CODE><VER>old</VER></RESULT>
  <BODY>
    <ADV_LIST><CATEGORY>MAIN</CATEGORY><OSD_LIST><NM_FILENAME>첫 화면</NM_FILENAME><NO_ORDER>1</NO_ORDER></OSD_LIST></ADV_LIST>
    <ADV_LIST><OSD_LIST><NM_FILENAME>nameless</NM_FILENAME></OSD_LIST></ADV_LIST>
    <ADV_LIST><OSD_LIST><NM_FILENAME>e1</NM_FILENAME></OSD_LIST><CATEGORY>EVENT</CATEGORY><NOTE>x</NOTE></ADV_LIST>
    <ADV_LIST><CATEGORY>MAIN</CATEGORY><OSD_LIST><NM_FILENAME>m2</NM_FILENAME><X><Y>a</Y>b</X></OSD_LIST></ADV_LIST>
  </BODY>
  <RESULT><VER> 7</VER></RESULT>
</PDU>)");
    AdListData data;
    ASSERT_TRUE(ParseAdList(reply, data));
    EXPECT_EQ(Field(data.resultFields, "CODE"), "0");
    EXPECT_EQ(Field(data.resultFields, "VER"), " 7");
    EXPECT_THAT(data.categoryOrder, ElementsAre("MAIN", "EVENT"));
    // The later MAIN replaces the earlier one; a list without CATEGORY goes under "".
    ASSERT_EQ(data.categories.at("MAIN").size(), 1u);
    EXPECT_EQ(Field(data.categories.at("MAIN")[0], "NM_FILENAME"), "m2");
    EXPECT_EQ(Field(data.categories.at("MAIN")[0], "X"), "ab");
    EXPECT_EQ(Field(data.categories.at("EVENT")[0], "NM_FILENAME"), "e1");
    EXPECT_EQ(Field(data.categories.at("")[0], "NM_FILENAME"), "nameless");

    // A second reply adds to the data.
    ASSERT_TRUE(ParseAdList(Utf8ToCp949("<R><ADV_LIST><CATEGORY>첫</CATEGORY></ADV_LIST><RESULT><VER>8</VER></RESULT></R>"), data));
    EXPECT_THAT(data.categoryOrder, ElementsAre("MAIN", "EVENT", "첫"));
    EXPECT_THAT(data.categories.at("첫"), IsEmpty());
    EXPECT_EQ(Field(data.resultFields, "VER"), "8");
    EXPECT_EQ(Field(data.resultFields, "CODE"), "0");

    for (const std::string broken : {"<PDU><RESULT><CODE>0</CODE></RESULT>", "", "\xFF\xFF<a/>"}) {
        AdListData untouched;
        EXPECT_FALSE(ParseAdList(broken, untouched)) << broken;
    }
}

TEST(AcceptAdList, SuccessCodeAndANewVersion)
{
    struct Case {
        const char* result; // RESULT children
        const char* stored; // [LOGO_VER] VER, nullptr for none
        bool accepted;
    };
    const Case cases[] = {
        {"<CODE>0000</CODE><VER>5</VER>", nullptr, true},
        {"<CODE>0</CODE><VER>5</VER>", "4", true},
        {"<CODE>0</CODE><VER>5</VER>", "5", false},
        {"<CODE>00</CODE><VER>5</VER>", nullptr, false},
        {"<CODE> 0</CODE><VER>5</VER>", nullptr, false},
        {"<VER>5</VER>", nullptr, false},
        {"<CODE>0</CODE><VER>0</VER>", nullptr, false},
        {"<CODE>0</CODE>", nullptr, true},
        {"<CODE>0</CODE><VER>1.10</VER>", "1.1", true},
        {"<CODE>0</CODE><VER>02</VER>", "2", true},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        if (c.stored)
            WriteIniText(folder.Path("NGTV.INI"), "LOGO_VER", "VER", c.stored);
        AdListData data;
        // No ADV_LIST at all: a new version is still a sync to run.
        const std::string reply = std::string("<PDU><RESULT>") + c.result + "</RESULT></PDU>";
        EXPECT_EQ(AcceptAdList(folder.path().string(), reply, data), c.accepted) << c.result;
    }
    AdListData data;
    EXPECT_FALSE(AcceptAdList(TempFolder().path().string(), "<PDU><RESULT><CODE>0</CODE>", data));
}

} // namespace
} // namespace lodgeview::test
