// Every network client against a server that answers with hostile replies: each reply ends in a
// clear failure (or a bounded result) within the client's time limits, with bounded memory and
// without a crash.
#include "HostileServer.h"
#include "TempFolder.h"

#include "adsync/AdList.h"
#include "adsync/HttpNet.h"
#include "adsync/MVK_XML_EX.h"
#include "cipher/WholeTextCipher.h"
#include "linkwatch/NetworkAlive.h"
#include "platform/CodePage.h"
#include "player/service/ServiceExchange.h"
#include "serverfinder/ServerSearch.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

namespace lodgeview::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Peak memory of the process so far, in MiB.
long PeakRssMiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Far below a gigabyte reply kept or an expansion's 3 GB, and above what a sanitizer build
// spends (redzones, freed blocks held back) on the megabyte documents and their trees.
constexpr long kMemoryBoundMiB = 256;

// The entity expansion attack: nine levels of ten references, 10^9 "lol"s if expanded.
std::string BillionLaughs(const std::string& root, const std::string& inner)
{
    std::string doctype = "<!DOCTYPE " + root + " [<!ENTITY lol0 \"lol\">";
    for (int level = 1; level <= 9; ++level) {
        doctype += "<!ENTITY lol" + std::to_string(level) + " \"";
        for (int i = 0; i < 10; ++i)
            doctype += "&lol" + std::to_string(level - 1) + ";";
        doctype += "\">";
    }
    return "<?xml version=\"1.0\"?>" + doctype + "]><" + root + ">" + inner + "</" + root + ">";
}

// text inside depth levels of <n>.
std::string Nested(int depth, const std::string& text)
{
    std::string xml;
    xml.reserve(std::size_t(depth) * 7 + text.size());
    for (int i = 0; i < depth; ++i)
        xml += "<n>";
    xml += text;
    for (int i = 0; i < depth; ++i)
        xml += "</n>";
    return xml;
}

const std::string kCp949Korean = Utf8ToCp949("서울 모텔");
const std::string kInvalidUtf8 = "\xff\xfe\xc3\x28\xe2\x82";

// The replies that are the same for every client, and the time each may take: the stream
// attacks end at a size limit at once, or at the client's time limit.
struct StreamCase {
    const char* name;
    Hostile reply;
};
const StreamCase kStreams[] = {
    {"gigabyte body with its length", Hostile::Gigabyte}, {"gigabyte body without a length", Hostile::GigabyteUnannounced},
    {"endless chunked body", Hostile::EndlessChunks},     {"one byte a second", Hostile::Drip},
    {"header that never ends", Hostile::EndlessHeader},   {"closed in the middle of the body", Hostile::CutMidBody},
};

class HostileTest : public ::testing::Test {
protected:
    // Runs one exchange, expecting it to end within bound.
    void Within(Clock::duration bound, const std::string& name, const std::function<void()>& exchange)
    {
        SCOPED_TRACE(name);
        const auto start = Clock::now();
        EXPECT_NO_THROW(exchange());
        EXPECT_LT(Clock::now() - start, bound);
    }
    void TearDown() override
    {
        EXPECT_LT(PeakRssMiB() - startRss_, kMemoryBoundMiB) << "peak memory growth";
        EXPECT_LT(server_.Sent(), HostileServer::kGigabyte / 4) << "transfers are abandoned, not read to the end";
    }

    const long startRss_ = PeakRssMiB();
    HostileServer server_;
};

// The player's exchange: every stream attack reads as an empty reply within the time limit; the
// enciphered documents are read without expanding entities or recursing per level.
TEST_F(HostileTest, PlayerServiceExchange)
{
    CurlHttpClient http({1s, 2s});
    const ServiceClient client({"127.0.0.1", ":" + std::to_string(server_.Port())}, http);
    std::vector<StreamCase> streams(std::begin(kStreams), std::end(kStreams));
    streams.push_back({"longer than announced", Hostile::LongerThanAnnounced});
    for (const StreamCase& c : streams) {
        server_.Reply(c.reply);
        Within(3s, c.name, [&] { EXPECT_FALSE(client.ServiceRequest("IF-SCS-17", "TP_VIEW^20").HasResult()); });
    }
    const struct {
        const char* name;
        std::string body;
        std::string code; // RESULT/CODE read; "-" for an empty reply
    } documents[] = {
        {"entity expansion", EncipherWholeText(kReplyKey, BillionLaughs("PDU", "<RESULT><CODE>&lol9;</CODE></RESULT>")),
         "&lol9;"},
        {"100,000 levels deep",
         EncipherWholeText(kReplyKey, "<PDU><RESULT><CODE>7</CODE><X>" + Nested(100000, "x") + "</X></RESULT></PDU>"), "7"},
        {"CP949 where UTF-8 is due",
         EncipherWholeText(kReplyKey, "<PDU><RESULT><CODE>" + kCp949Korean + "</CODE></RESULT></PDU>"), "-"},
        {"invalid UTF-8", EncipherWholeText(kReplyKey, "<PDU><RESULT><CODE>" + kInvalidUtf8 + "</CODE></RESULT></PDU>"), "-"},
        {"not enciphered", "<PDU><RESULT><CODE>0</CODE></RESULT></PDU>", "-"},
    };
    for (const auto& d : documents) {
        server_.Reply(Hostile::Body, d.body);
        Within(3s, d.name, [&] {
            const ServiceReply reply = client.ServiceRequest("IF-SCS-17", "TP_VIEW^20");
            EXPECT_EQ(reply.HasResult() ? reply.Result("CODE") : "-", d.code);
        });
    }
}

// RVSC's requests, with its own limits: no hostile server is ever chosen or taken as answering.
TEST_F(HostileTest, ServerFinderRequests)
{
    using serverfinder::kFinderLimits;
    serverfinder::TDM dm;
    dm.ServerIP = "127.0.0.1";
    dm.PortSuffix = ":" + std::to_string(server_.Port());
    for (const StreamCase& c : kStreams) {
        server_.Reply(c.reply);
        Within(kFinderLimits.total + 1s, c.name, [&] {
            auto stored = std::async(std::launch::async, [&] { return serverfinder::StoredServerAnswers(dm); });
            EXPECT_EQ(serverfinder::AskLoadFigure("127.0.0.1", dm.PortSuffix), std::nullopt);
            EXPECT_FALSE(stored.get());
        });
    }
    server_.Reply(
        Hostile::Body,
        EncipherWholeText(kReplyKey,
                          BillionLaughs("PDU", "<RESULT><MESSAGE>SUCCESS</MESSAGE><CONNECT_CNT>&lol9;</CONNECT_CNT></RESULT>")));
    Within(2s, "entity expansion", [&] { EXPECT_EQ(serverfinder::AskLoadFigure("127.0.0.1", dm.PortSuffix), std::nullopt); });
}

HttpNetLimits ShortLimits()
{
    HttpNetLimits limits;
    limits.connect = 1s;
    limits.stall = 2s;
    limits.pageTotal = 4s;
    return limits;
}

// OvlSync's list request and decision: no hostile reply starts a sync, and a document is read
// whole or refused without expansion or deep recursion.
TEST_F(HostileTest, OvlSyncAdList)
{
    const TempFolder folder;
    CMVK_HTTPNet net(nullptr, nullptr, nullptr, ShortLimits());
    for (const StreamCase& c : kStreams) {
        server_.Reply(c.reply);
        Within(ShortLimits().stall + 1s, c.name, [&] {
            std::string text = "untouched";
            EXPECT_FALSE(net.GetPage(server_.Url(), text));
            EXPECT_EQ(text, "untouched");
        });
    }
    const std::string deep = Nested(140000, "0");
    ASSERT_LT(deep.size(), 1024000u) << "fits the page buffer";
    const struct {
        const char* name;
        std::string xml;
        bool parsed;
        std::string code; // RESULT/CODE as read
        bool sync;
    } documents[] = {
        {"entity expansion",
         BillionLaughs("PDU", "<RESULT><CODE>&lol9;</CODE></RESULT><ADV_LIST><CATEGORY>&lol9;</CATEGORY></ADV_LIST>"), true,
         "&lol9;", false},
        {"140,000 levels in a field", "<PDU><RESULT><CODE>" + deep + "</CODE><VER>9</VER></RESULT></PDU>", true, "0", true},
        {"70,000 levels in a category and an item",
         "<PDU><ADV_LIST><CATEGORY>" + Nested(70000, "A") + "</CATEGORY><OSD_LIST>" + Nested(70000, "1") +
             "</OSD_LIST></ADV_LIST></PDU>",
         true, "", false},
        {"unclosed levels", std::string(300000, '<'), false, "", false},
        {"invalid CP949", "<PDU><RESULT><CODE>0</CODE><VER>\xff\xff</VER></RESULT></PDU>", true, "0", true},
        {"UTF-8 where CP949 is due", "<PDU><RESULT><CODE>0</CODE><VER>서울 모텔</VER></RESULT></PDU>", true, "0", true},
    };
    for (const auto& d : documents) {
        server_.Reply(Hostile::Body, d.xml);
        Within(3s, d.name, [&] {
            std::string text;
            ASSERT_TRUE(net.GetPage(server_.Url(), text));
            AdListData data;
            EXPECT_EQ(ParseAdList(text, data), d.parsed);
            EXPECT_EQ(Field(data.resultFields, "CODE"), d.code);
            EXPECT_EQ(AcceptAdList(folder.path().string(), text, data), d.sync);
        });
    }
}

// OvlSync's downloads: every hostile reply fails within the stall limit and leaves no file; a
// body longer than its length is cut at the length.
TEST_F(HostileTest, OvlSyncDownloads)
{
    const TempFolder folder;
    const std::string local = folder.Path("logo/a.png");
    const struct {
        const char* name;
        Hostile reply;
        std::uint32_t error;
    } cases[] = {
        {"gigabyte body without a length", Hostile::GigabyteUnannounced, 12150},
        {"endless chunked body", Hostile::EndlessChunks, 12150},
        {"one byte a second", Hostile::Drip, 12002},
        {"header that never ends", Hostile::EndlessHeader, 12001}, // libcurl's "out of memory"
        {"closed in the middle of the body", Hostile::CutMidBody, 12030},
    };
    for (const auto& c : cases) {
        server_.Reply(c.reply);
        Within(ShortLimits().stall + 2s, c.name, [&] {
            CMVK_HTTPNet net(nullptr, nullptr, nullptr, ShortLimits());
            EXPECT_FALSE(net.DownloadFile(server_.Url("/a.png"), local));
            EXPECT_EQ(net.ErrorCode(), c.error);
            EXPECT_FALSE(std::filesystem::exists(folder.path() / "logo") && !std::filesystem::is_empty(folder.path() / "logo"))
                << "no file, no temporary file";
        });
    }
    server_.Reply(Hostile::LongerThanAnnounced);
    CMVK_HTTPNet net(nullptr, nullptr, nullptr, ShortLimits());
    ASSERT_TRUE(net.DownloadFile(server_.Url("/a.png"), local));
    EXPECT_EQ(folder.Get("logo/a.png"), "hello");
}

// LinkWatch only opens a connection and closes it: a server that would send a hostile reply is
// reachable, and the check never waits for its reply.
TEST_F(HostileTest, LinkWatchCheck)
{
    NetworkProbe probe;
    probe.timeLimit = 1s;
    for (const StreamCase& c : kStreams) {
        server_.Reply(c.reply);
        Within(probe.timeLimit, c.name, [&] { EXPECT_TRUE(CanConnect({"127.0.0.1", std::to_string(server_.Port())}, probe)); });
    }
}

} // namespace
} // namespace lodgeview::test
