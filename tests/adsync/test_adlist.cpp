// The ad/OSD list: the request's address, the reply read from CP949, and the decision.
#include "AdSyncFixture.h"

#include "platform/CodePage.h"

#include <gmock/gmock.h>

#include <chrono>
#include <functional>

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
    ASSERT_TRUE(
        ParseAdList(Utf8ToCp949("<R><ADV_LIST><CATEGORY>첫</CATEGORY></ADV_LIST><RESULT><VER>8</VER></RESULT></R>"), data));
    EXPECT_THAT(data.categoryOrder, ElementsAre("MAIN", "EVENT", "첫"));
    EXPECT_THAT(data.categories.at("첫"), IsEmpty());
    EXPECT_EQ(Field(data.resultFields, "VER"), "8");
    EXPECT_EQ(Field(data.resultFields, "CODE"), "0");

    for (const std::string broken : {"<PDU><RESULT><CODE>0</CODE></RESULT>", "", "<a>\xFF</b>"}) {
        AdListData untouched = data;
        EXPECT_FALSE(ParseAdList(broken, untouched)) << broken;
        EXPECT_EQ(untouched.categoryOrder, data.categoryOrder);
        EXPECT_EQ(untouched.resultFields, data.resultFields);
    }
}

// Bytes that are no CP949 character cost only themselves: each reads as U+FFFD, the rest of the
// reply as sent.
TEST(ParseAdList, BytesThatAreNoCp949CharacterReadAsReplacements)
{
    const std::string bad = "\xEF\xBF\xBD";
    const struct {
        const char* name;
        std::string ver; // the VER element's bytes
        std::string read;
    } cases[] = {
        {"a byte no character starts", "7\xFF" + Utf8ToCp949("판"), "7" + bad + "판"},
        {"a lead byte before an end tag", Utf8ToCp949("판") + "\x81", "판" + bad},
        {"a lead byte before a byte no character ends in", "\xB0 z", bad + " z"},
        {"UTF-8 where CP949 is due", "\xEC\x84\x9C", bad + Cp949ToUtf8("\x84\x9C")},
    };
    for (const auto& c : cases) {
        AdListData data;
        ASSERT_TRUE(ParseAdList("<PDU><RESULT><CODE>0</CODE><VER>" + c.ver + "</VER></RESULT><ADV_LIST><CATEGORY>" +
                                    Utf8ToCp949("첫") + "</CATEGORY></ADV_LIST></PDU>",
                                data))
            << c.name;
        EXPECT_EQ(Field(data.resultFields, "VER"), c.read) << c.name;
        EXPECT_EQ(Field(data.resultFields, "CODE"), "0") << c.name;
        EXPECT_THAT(data.categoryOrder, ElementsAre("첫")) << c.name;
    }
}

// A field's text is all the text below it, so fields nested in fields, level after level,
// repeat their texts. Such replies up to the page's size are read or refused in time and memory
// in proportion to their size: what is kept is a few times the reply at most, and a megabyte of
// 12,000 levels takes well under a second (the tree walked once per level took 42 s and 6 GB).
TEST(ParseAdList, NestedFieldsCostTimeAndMemoryInProportionToTheReply)
{
    // levels of <open(i)>text, then their ends.
    const auto nested = [](int levels, const std::function<std::string(int)>& open,
                           const std::function<std::string(int)>& close) {
        std::string xml = "<PDU><RESULT><CODE>0</CODE><VER>9</VER></RESULT>";
        for (int i = 0; i < levels; ++i)
            xml += open(i) + "text of level " + std::to_string(i) + ", a little of it.";
        for (int i = levels - 1; i >= 0; --i)
            xml += close(i);
        return xml + "</PDU>";
    };
    const auto name = [](int i) { return "F" + std::to_string(i); };
    const auto results = [&](int levels) {
        return nested(
            levels, [&](int i) { return "<RESULT><" + name(i) + ">"; }, [&](int i) { return "</" + name(i) + "></RESULT>"; });
    };
    const auto lists = [&](int levels) {
        return nested(
            levels, [&](int i) { return "<ADV_LIST><CATEGORY>" + name(i) + "</CATEGORY><OSD_LIST><NM_FILENAME>"; },
            [](int) { return std::string("</NM_FILENAME></OSD_LIST></ADV_LIST>"); });
    };
    const struct {
        const char* name;
        std::string xml;
    } cases[] = {
        {"results, 1,000 levels", results(1000)},
        {"results, 12,000 levels", results(12000)},
        {"lists, 1,000 levels", lists(1000)},
        {"lists, 7,000 levels", lists(7000)},
    };
    for (const auto& c : cases) {
        ASSERT_LT(c.xml.size(), 1024000u) << c.name;
        AdListData data;
        const auto begin = std::chrono::steady_clock::now();
        const bool parsed = ParseAdList(c.xml, data);
        // Under a second in a release build; the sanitizer builds and a loaded machine get more.
        EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(3)) << c.name;
        std::size_t kept = 0;
        for (const auto& [field, text] : data.resultFields)
            kept += field.size() + text.size();
        for (const auto& [category, items] : data.categories)
            for (const OsdItem& item : items)
                for (const auto& [field, text] : item)
                    kept += category.size() + field.size() + text.size();
        EXPECT_LT(kept, 8 * c.xml.size()) << c.name;
        EXPECT_FALSE(parsed) << c.name << ": its texts repeat far more than a list's";
    }

    // A list that nests its items in a RESULT, as a server may, is read whole.
    AdListData data;
    ASSERT_TRUE(ParseAdList("<RESULT><CODE>0</CODE><BODY><ADV_LIST><CATEGORY>C</CATEGORY><OSD_LIST><NM_FILENAME>a</NM_FILENAME>"
                            "</OSD_LIST></ADV_LIST></BODY></RESULT>",
                            data));
    EXPECT_EQ(Field(data.categories.at("C")[0], "NM_FILENAME"), "a");
    EXPECT_EQ(Field(data.resultFields, "BODY"), "Ca");
}

TEST(AcceptAdList, SuccessCodeAndANewVersion)
{
    struct Case {
        const char* result; // RESULT children
        const char* stored; // [LOGO_VER] VER, nullptr for none
        bool accepted;
    };
    const Case cases[] = {
        {"<CODE>0000</CODE><VER>5</VER>", nullptr, true}, {"<CODE>0</CODE><VER>5</VER>", "4", true},
        {"<CODE>0</CODE><VER>5</VER>", "5", false},       {"<CODE>00</CODE><VER>5</VER>", nullptr, false},
        {"<CODE> 0</CODE><VER>5</VER>", nullptr, false},  {"<VER>5</VER>", nullptr, false},
        {"<CODE>0</CODE><VER>0</VER>", nullptr, false},   {"<CODE>0</CODE>", nullptr, true},
        {"<CODE>0</CODE><VER>1.10</VER>", "1.1", true},   {"<CODE>0</CODE><VER>02</VER>", "2", true},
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
