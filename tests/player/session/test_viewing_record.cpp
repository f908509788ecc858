// The record of the viewing under way: what the file holds after each report, what a start
// makes of a file left behind (a whole record, or anything else), and the end's report against
// the substitute server while it is down and once it is back.
#include "player/session/ViewingRecord.h"

#include "SampleVodServer.h"
#include "TempFolder.h"
#include "devserver/Faults.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <thread>

namespace lodgeview {
namespace {

using Strings = std::vector<std::string>;

const Viewing kFirst{"M1001", "20250102030405", 61000, "100", "1", "02:42:ac:11:00:02", "0000ABCD"};

std::string Field(const std::string& record, const std::string& key)
{
    for (const std::string& field : SplitFields(record, '|')) {
        if (field.rfind(key + "^", 0) == 0)
            return field.substr(key.size() + 1);
    }
    return "<none>";
}

// The viewing of a record file's text, in the file's form: "" when there is none.
std::string Parsed(const std::string& text)
{
    std::string problem;
    const std::optional<Viewing> viewing = ParseViewing(text, problem);
    return viewing ? FormatViewing(*viewing) : "";
}

class ViewingRecordTest : public ::testing::Test {
protected:
    std::string Path() const { return folder.Path(kViewingRecordName); }
    bool Exists() const { return folder.Names().count(kViewingRecordName) > 0; }
    // The play-status reports the server received.
    Strings Reports()
    {
        Strings records;
        for (const auto& entry : server.server().Log().Entries()) {
            if (entry.command == "IF-SCS-15")
                records.push_back(entry.record.value_or(""));
        }
        return records;
    }

    test::TempFolder folder;
    test::SampleVodServer server;
    // Sends the waiting leftover's end as the session's worker does and settles it; true when it
    // is done with (nothing waited, or the server answered).
    bool Report(ViewingRecord& record)
    {
        if (record.LeftoverWaits())
            record.LeftoverReported(ReportViewingEnd(client, record.LeftoverReport()));
        return !record.LeftoverWaits();
    }

    CurlHttpClient http{HttpLimits{std::chrono::milliseconds(500), std::chrono::milliseconds(1500)}};
    ServiceClient client{{"127.0.0.1", server.portSuffix()}, http};
};

TEST_F(ViewingRecordTest, FileFollowsTheReports)
{
    ViewingRecord record(Path());
    record.Playing(kFirst);
    EXPECT_EQ(Parsed(folder.Get(kViewingRecordName)), FormatViewing(kFirst));

    Viewing later = kFirst;
    later.position = 94000;
    record.Playing(later);
    EXPECT_EQ(Parsed(folder.Get(kViewingRecordName)), FormatViewing(later));
    EXPECT_EQ(folder.Names(), std::set<std::string>{kViewingRecordName}) << "no temporary file stays";

    // The reports go out from a worker: the end of a viewing can be answered after the next
    // viewing has taken the file, which stays.
    const Viewing next{"M2002", "20250102050100", 0, "100", "1", "", "00000000"};
    record.Playing(next);
    record.Ended(later);
    EXPECT_EQ(Parsed(folder.Get(kViewingRecordName)), FormatViewing(next));
    record.Ended(next);
    EXPECT_FALSE(Exists());
    record.Ended(next); // nothing left to remove
    EXPECT_FALSE(record.FindLeftover("20250102040000"));
}

TEST_F(ViewingRecordTest, AnythingButAWholeRecordIsDroppedAtStart)
{
    const std::string whole = FormatViewing(kFirst);
    const auto with = [&](const std::string& from, const std::string& to) {
        std::string text = whole;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"cut short", whole.substr(0, whole.size() / 2)},
        {"last line cut", whole.substr(0, whole.size() - 1)},
        {"another program's", "[PLAYER]\r\nMODE=0\r\n"},
        {"another version", with("VIEWING 1", "VIEWING 2")},
        {"binary", std::string("\x7f"
                               "ELF\x02\x01\x01\0\0\0",
                               10) +
                       std::string(300, '\xff')},
        {"just over the limit", whole + std::string(kViewingRecordMax + 1 - whole.size(), '\n')},
        {"huge", whole + std::string(8 << 20, 'x')},
        {"field missing", with("ID_EQUIP=1\n", "")},
        {"field twice", whole + "ID_MOVIE=M2002\n"},
        {"unknown field", whole + "ST_PLAY=20\n"},
        {"blank line", whole + "\n"},
        {"CR LF line end", with("\n", "\r\n")},
        {"no movie", with("ID_MOVIE=M1001", "ID_MOVIE=")},
        {"start not a time stamp", with("20250102030405", "2025-01-02 03:04")},
        {"negative position", with("=61000", "=-61000")},
        {"position beyond any number", with("=61000", "=99999999999999999999")},
        {"record separator in a value", with("M1001", "(a|b)")},
        {"no form in the wire's code page", with("M1001", "M\xF0\x9F\x8E\xAC")},
        {"not UTF-8", with("M1001", "M\xff")},
        {"too long to report", with("M1001", std::string(800, 'M'))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Put(kViewingRecordName, c.text);
        testing::internal::CaptureStderr();
        ViewingRecord record(Path());
        EXPECT_FALSE(record.FindLeftover("20250102040000"));
        const std::string trace = testing::internal::GetCapturedStderr();
        EXPECT_NE(trace.find(": dropped"), std::string::npos) << trace;
        EXPECT_FALSE(Exists());
    }
    EXPECT_TRUE(Reports().empty());

    // Something else in the file's place: never waited on, never taken for a record.
    ASSERT_EQ(::mkfifo(Path().c_str(), 0600), 0);
    EXPECT_FALSE(ViewingRecord(Path()).FindLeftover("20250102040000"));
    EXPECT_FALSE(Exists());
    std::filesystem::create_directory(Path());
    ViewingRecord blocked(Path());
    EXPECT_FALSE(blocked.FindLeftover("20250102040000"));
    blocked.Playing(kFirst); // traced; the movie would play on
    EXPECT_TRUE(std::filesystem::is_directory(Path()));
}

// Run after run: the first dies in the middle of the movie; the second starts with the server
// down and keeps the record (a new movie cannot take its place); the third reports the end once,
// as the report of a normal end would, with the first run's start and the third's start as
// the end; the fourth finds nothing.
TEST_F(ViewingRecordTest, LeftoverStaysUntilTheServerAnswersThenEndsOnce)
{
    ViewingRecord(Path()).Playing(kFirst);
    const std::string left = folder.Get(kViewingRecordName);

    server.Kill();
    ViewingRecord second(Path());
    ASSERT_TRUE(second.FindLeftover("20250102050000"));
    EXPECT_FALSE(Report(second));
    EXPECT_TRUE(second.LeftoverWaits());
    const Viewing meanwhile{"M2002", "20250102050100", 0, "100", "1", "", "00000000"};
    second.Playing(meanwhile);
    second.Ended(meanwhile);
    EXPECT_EQ(folder.Get(kViewingRecordName), left);

    server.Revive();
    ViewingRecord third(Path());
    ASSERT_TRUE(third.FindLeftover("20250102060000"));
    EXPECT_TRUE(Report(third));
    EXPECT_FALSE(third.LeftoverWaits());
    EXPECT_FALSE(Exists());
    EXPECT_TRUE(Report(third)) << "nothing waits";

    EXPECT_FALSE(ViewingRecord(Path()).FindLeftover("20250102070000"));
    const Strings reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], PlayStatusRecord(kFirst, "30", "20250102060000"));
    EXPECT_EQ(Field(reports[0], "ST_PLAY"), "30");
    EXPECT_EQ(Field(reports[0], "DT_PLAY_START"), kFirst.playStart);
    EXPECT_EQ(Field(reports[0], "TM_POSITION"), "61000");

    // A new viewing takes the file once the leftover is done with.
    third.Playing(kFirst);
    EXPECT_TRUE(Exists());
}

// A refusal is the server's last word: the record goes, or every start would send it again.
// A broken reply or a server that never answers is no word at all.
TEST_F(ViewingRecordTest, RefusalEndsTheLeftoverBrokenReplyKeepsIt)
{
    const struct {
        const char* fault;
        bool silent;
        bool kept;
    } cases[] = {{"no-success", false, false}, {"broken-xml", false, true}, {"broken-base64", false, true}, {"", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.silent ? "silent" : c.fault);
        ViewingRecord(Path()).Playing(kFirst);
        if (c.silent)
            server.Silence();
        else
            server.server().SetFault(devserver::MakeFault(c.fault, {{"match", "IF-SCS-15"}}));
        ViewingRecord record(Path());
        ASSERT_TRUE(record.FindLeftover("20250102060000"));
        const auto begin = std::chrono::steady_clock::now();
        EXPECT_EQ(Report(record), !c.kept);
        EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(3)) << "bounded by the client's limits";
        EXPECT_EQ(Exists(), c.kept);
        server.Revive();
        ViewingRecord(Path()).Ended(kFirst);
    }
}

} // namespace
} // namespace lodgeview
