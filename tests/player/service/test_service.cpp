// The service exchange against a real HTTP server on loopback: URL forms, enciphered PDUs and
// replies, the reply reading rules and the failures every caller relies on.
#include "player/service/ServiceExchange.h"

#include "HexBytes.h"
#include "LoopbackHttpServer.h"
#include "PollUntil.h"
#include "cipher/WholeTextCipher.h"
#include "macprobe/MacProbe.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace lodgeview {
namespace {

using test::LoopbackHttpServer;

TEST(UrlEncode, KeepsEncodesAndTurnsBlanksIntoPlus)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"AZaz09", "AZaz09"},
        {"!$'()*-.@_", "!$'()*-.@_"},
        {"a b", "a+b"},
        {"+/=", "%2B%2F%3D"},
        {"&?#%^|:~", "%26%3F%23%25%5E%7C%3A%7E"},
        {"\xB0\xA1\x01\x7F", "%B0%A1%01%7F"},
    };
    // Letters, digits and !$'()*-.@_ are kept and a blank becomes "+". Every other byte, bytes of
    // 0x80 and above included, becomes "%" and two upper-case hex digits.
    for (const auto& c : cases)
        EXPECT_EQ(UrlEncode(c.in), c.out) << c.in;
}

TEST(EncipherText, LengthsAndLimit)
{
    // The lengths 12 and 1016 are as measured. A record of 761 bytes or more throws ServiceError
    // instead of being split.
    EXPECT_EQ(EncipherText(kRequestKey, "").size(), 12u);
    EXPECT_EQ(EncipherText(kRequestKey, std::string(760, 'r')).size(), 1016u) << "largest record, one piece";
    EXPECT_THROW(EncipherText(kRequestKey, std::string(761, 'r')), ServiceError);
}

TEST(EncipherText, MatchesTheServersReadingAndBack)
{
    const std::string record = "TP_VIEW^20|NO_ROOM^100|ID_MOVIE^M0042";
    const std::string coded = EncipherText(kRequestKey, record);
    // Piece by piece, the record must come out exactly as the whole-text cipher gives it. A record
    // deciphered with the reply key does not come back, so the two keys are not interchangeable.
    EXPECT_EQ(coded, EncipherWholeText(kRequestKey, record));
    EXPECT_EQ(DecipherText(kRequestKey, coded), record);
    EXPECT_NE(DecipherText(kReplyKey, coded), record);
}

TEST(DecipherText, LongRepliesAreReadPieceByPiece)
{
    // 768-byte pieces: 1025..2048 characters take two, longer ones three.
    for (std::size_t len : {767u, 769u, 1200u, 1536u, 1700u}) {
        std::string reply;
        // Repeats numbered ITEM elements, then cuts the text to exactly len bytes, so lengths land
        // just below, on and past the piece edges.
        for (std::size_t i = 0; reply.size() < len; ++i)
            reply += "<ITEM>" + std::to_string(i) + "</ITEM>";
        reply.resize(len);
        const std::string coded = EncipherWholeText(kReplyKey, reply);
        EXPECT_EQ(DecipherText(kReplyKey, coded), reply) << "length " << len << ", " << coded.size() << " characters";
        // Piece-by-piece reading must agree with whole-text deciphering at every tested length.
        EXPECT_EQ(DecipherText(kReplyKey, coded), DecipherWholeText(kReplyKey, coded));
    }
}

TEST(DecipherText, UndecodableTextGivesEmpty)
{
    // Each of these gives an empty string, not an exception.
    for (const char* coded : {"", "not base64 at all!", "QUJD=", "QUJDREVG"})
        EXPECT_EQ(DecipherText(kReplyKey, coded), "") << coded;
}

TEST(PlayRecord, JoinsFieldsInOrderAndRefusesSeparatorsInValues)
{
    // Pairs are joined as name^value with "|", in the given order, and empty values are kept. A
    // value holding either separator throws, since it would split the record.
    EXPECT_EQ(PlayRecord({}), "");
    EXPECT_EQ(PlayRecord({{"TP_VIEW", "20"}}), "TP_VIEW^20");
    EXPECT_EQ(PlayRecord({{"TP_VIEW", "20"}, {"ID_MAC", ""}, {"ID_MOVIE", "M1"}}), "TP_VIEW^20|ID_MAC^|ID_MOVIE^M1");
    EXPECT_THROW(PlayRecord({{"ID_MOVIE", "a|b"}}), ServiceError);
    EXPECT_THROW(PlayRecord({{"ID_MOVIE", "a^b"}}), ServiceError);
}

TEST(GetDiskSerialText, EightUpperCaseHexDigitsOrZeros)
{
    const std::string serial = GetDiskSerialText("/");
    ASSERT_EQ(serial.size(), 8u);
    EXPECT_EQ(serial.find_first_not_of("0123456789ABCDEF"), std::string::npos) << serial;
    // A volume that cannot be read gives eight zeros instead of an error.
    EXPECT_EQ(GetDiskSerialText("/no/such/volume"), "00000000");
}

class MacProbeFolder : public ::testing::Test {
protected:
    // Builds an interface folder with an address file and an ifindex file, each ending in a
    // newline, under a folder named after this process.
    void Interface(const std::string& name, const std::string& address, const std::string& index)
    {
        std::filesystem::create_directories(dir_ / name);
        std::ofstream(dir_ / name / "address") << address << "\n";
        std::ofstream(dir_ / name / "ifindex") << index << "\n";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_ = std::filesystem::temp_directory_path() / ("macprobe-" + std::to_string(::getpid()));
};

TEST_F(MacProbeFolder, LowestIndexedHardwareInterfaceUpperCase)
{
    EXPECT_EQ(FindMacAddress(dir_.string()), "") << "missing folder";
    Interface("lo", "00:00:00:00:00:00", "1");
    Interface("tun0", "", "2");
    // lo's all-zero address and tun0's empty one yield nothing.
    EXPECT_EQ(FindMacAddress(dir_.string()), "");
    Interface("wlan0", "02:aa:bb:cc:dd:ee", "4");
    Interface("eth0", "52:54:00:12:34:5f", "3");
    // eth0 has the lower ifindex (3, against wlan0's 4), so it wins although it was created later.
    // Its address comes back upper-cased.
    EXPECT_EQ(FindMacAddress(dir_.string()), "52:54:00:12:34:5F");
}

TEST(GetMacText, IsWhatTheProbeReports) { EXPECT_EQ(GetMacText(), FindMacAddress("/sys/class/net")); }

// A stand-in VOD service: records every request and answers with a reply chosen by the test.
class ServiceExchangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only pcs.do and scs.do under /ZUVU_SCS are served. Each request's target and decoded PDU
        // are recorded, and the reply settings copied, under the mutex. The delay runs after the
        // lock is released, so a slow reply does not block a test reading targets_.
        server_.server().Get(R"(/ZUVU_SCS/(pcs|scs)\.do)", [this](const httplib::Request& req, httplib::Response& res) {
            std::string body;
            int status = 200;
            std::chrono::milliseconds delay{0};
            {
                std::lock_guard<std::mutex> lock(mutex_);
                targets_.push_back(req.target);
                pdus_.push_back(req.get_param_value("PDU"));
                body = body_;
                status = status_;
                delay = delay_;
            }
            std::this_thread::sleep_for(delay);
            res.status = status;
            res.set_content(body, "text/html");
        });
    }

    void ReplyPlain(const std::string& body) { body_ = body; }
    // The body is enciphered with the reply key, as DecipherText reads it on the client.
    void ReplyXml(const std::string& xml) { body_ = EncipherWholeText(kReplyKey, xml); }

    // Each call makes a fresh client for this server's port, all sharing one http_.
    ServiceClient Client() { return ServiceClient({"127.0.0.1", server_.portSuffix()}, http_); }

    CurlHttpClient http_;
    std::mutex mutex_;
    std::vector<std::string> targets_, pdus_;
    std::string body_;
    int status_ = 200;
    std::chrono::milliseconds delay_{0};
    // Last, so that it stops (and its handlers end) before what they use goes.
    LoopbackHttpServer server_;
};

constexpr char kSiteReply[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><PDU><RESULT><MESSAGE>SUCCESS</MESSAGE>"
                              "<NM_SITE>서울 모텔</NM_SITE></RESULT></PDU>";

TEST_F(ServiceExchangeTest, TerminalCommandUrlAndUrlEncodedPdu)
{
    ReplyXml(kSiteReply);
    const std::string record = PlayRecord({{"TP_VIEW", "20"}, {"NO_ROOM", "100"}, {"ID_MOVIE", "M0042"}});
    Client().ServiceRequest("IF-SCS-23", record);

    ASSERT_EQ(targets_.size(), 1u);
    const std::string coded = EncipherText(kRequestKey, record);
    // The command goes to pcs.do with V=01 and C=20 before the PDU, which is the URL-encoded
    // enciphered record.
    EXPECT_EQ(targets_[0], "/ZUVU_SCS/pcs.do?CMD=IF-SCS-23&V=01&C=20&PDU=" + UrlEncode(coded));
    EXPECT_EQ(DecipherWholeText(kRequestKey, pdus_[0]), record);
}

TEST_F(ServiceExchangeTest, PlainPduKeepsPlusSigns)
{
    ReplyXml(kSiteReply);
    // Find a record whose enciphered form carries a "+".
    std::string record, coded;
    // Tries TP_VIEW^0, TP_VIEW^1 and so on until an enciphered form contains "+".
    for (int i = 0; coded.find('+') == std::string::npos; ++i) {
        record = "TP_VIEW^" + std::to_string(i);
        coded = EncipherText(kRequestKey, record);
    }
    Client().ServiceRequest("IF-SCS-17", record, ServiceClient::PduEncoding::Plain);
    Client().ServiceRequest("IF-SCS-23", record);
    ASSERT_EQ(targets_.size(), 2u);
    // The Plain form sends the enciphered text without URL encoding. The default form encodes "+"
    // as %2B.
    EXPECT_EQ(targets_[0], "/ZUVU_SCS/pcs.do?CMD=IF-SCS-17&V=01&C=20&PDU=" + coded);
    EXPECT_NE(targets_[1].find("%2B"), std::string::npos);
    // The server's URL decoder turns the plain "+" into a blank; the PDU still deciphers.
    EXPECT_NE(pdus_[0].find(' '), std::string::npos);
    EXPECT_EQ(DecipherWholeText(kRequestKey, pdus_[0]), record);
    EXPECT_EQ(DecipherWholeText(kRequestKey, pdus_[1]), record);
}

TEST_F(ServiceExchangeTest, RecordGoesOutInTheWireCodePage)
{
    ReplyXml(kSiteReply);
    Client().ServiceRequest("IF-SCS-15", "NM_TITLE^영화");
    // UTF-8 text is converted to CP949 before it is enciphered.
    EXPECT_EQ(DecipherWholeText(kRequestKey, pdus_.at(0)), Utf8ToCp949("NM_TITLE^영화"));
}

TEST_F(ServiceExchangeTest, OtherEndpointForms)
{
    ReplyXml(kSiteReply);
    Client().MediaNotice("IF-VLC-30", "52:54:00:12:34:5F");
    Client().FinderRequest("IF-ONS-43", "TP_VIEW^20");
    ASSERT_EQ(targets_.size(), 2u);
    // MediaNotice sends its parameter unenciphered as PARAM, with V and C placed before CMD.
    EXPECT_EQ(targets_[0], "/ZUVU_SCS/pcs.do?V=01&C=20&CMD=IF-VLC-30&PARAM=52:54:00:12:34:5F");
    // FinderRequest goes to scs.do without V and C, and its enciphered PDU is not URL-encoded
    // here.
    EXPECT_EQ(targets_[1], "/ZUVU_SCS/scs.do?CMD=IF-ONS-43&PDU=" + EncipherText(kRequestKey, "TP_VIEW^20"));
}

TEST_F(ServiceExchangeTest, ReadsResultChildrenOfTheDecipheredReply)
{
    ReplyXml(kSiteReply);
    const ServiceReply reply = Client().ServiceRequest("IF-SCS-17", "TP_VIEW^20", ServiceClient::PduEncoding::Plain);
    EXPECT_TRUE(reply.HasResult());
    EXPECT_TRUE(reply.Succeeded());
    EXPECT_EQ(reply.Result("NM_SITE"), "서울 모텔");
    // Result reads a child of RESULT and gives "" for a child that is absent.
    EXPECT_EQ(reply.Result("PRICE"), "") << "a missing child reads empty";
}

TEST_F(ServiceExchangeTest, ReplyReadingRules)
{
    const struct {
        const char* name;
        std::string body;
        bool hasResult;
        bool succeeded;
        const char* code;
    } cases[] = {
        {"success is case-sensitive",
         EncipherWholeText(kReplyKey, "<R><RESULT><MESSAGE>success</MESSAGE><CODE>E1</CODE></RESULT></R>"), true, false, "E1"},
        {"no RESULT: code of the root", EncipherWholeText(kReplyKey, "<R><CODE>E404</CODE></R>"), false, false, "E404"},
        {"body with line breaks around it", "\r\n" + EncipherWholeText(kReplyKey, kSiteReply) + "\r\n \t", true, true, ""},
        {"CP949 text counts as empty", EncipherWholeText(kReplyKey, Utf8ToCp949(kSiteReply)), false, false, ""},
        {"broken Base64", "!!!not-base64", false, false, ""},
        {"empty body", "", false, false, ""},
    };
    // Only an exact "SUCCESS" counts as success. Without a RESULT element, FailureCode comes from
    // the root's CODE. Blanks and line breaks around the body are ignored. The CP949 version of
    // the reply, and undecodable or empty bodies, give an empty reply without throwing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReplyPlain(c.body);
        ServiceReply reply;
        ASSERT_NO_THROW(reply = Client().ServiceRequest("IF-SCS-23", "TP_VIEW^20"));
        EXPECT_EQ(reply.HasResult(), c.hasResult);
        EXPECT_EQ(reply.Succeeded(), c.succeeded);
        EXPECT_EQ(reply.FailureCode(), c.code);
    }
}

TEST_F(ServiceExchangeTest, MalformedReplyRaisesTheParserMessage)
{
    // RESULT is never closed, so parsing fails and the parser's own message, with "mismatch", is
    // carried in ServiceError.
    ReplyXml("<R><RESULT><MESSAGE>SUCCESS</MESSAGE></R>");
    try {
        Client().ServiceRequest("IF-SCS-23", "TP_VIEW^20");
        FAIL() << "a malformed reply must raise";
    } catch (const ServiceError& e) {
        EXPECT_NE(std::string(e.what()).find("mismatch"), std::string::npos) << e.what();
    }
}

TEST_F(ServiceExchangeTest, HttpFailuresGiveAnEmptyReply)
{
    ReplyXml(kSiteReply);
    status_ = 500;
    // An error status gives the same empty reply as no reply at all.
    EXPECT_FALSE(Client().ServiceRequest("IF-SCS-23", "TP_VIEW^20").HasResult());

    int closedPort;
    {
        // The server is destroyed at the end of this block, so the port it had is closed when the
        // request is made.
        LoopbackHttpServer gone;
        closedPort = gone.port();
    }
    CurlHttpClient http;
    ServiceClient unreachable({"127.0.0.1", ":" + std::to_string(closedPort)}, http);
    ServiceReply reply;
    ASSERT_NO_THROW(reply = unreachable.ServiceRequest("IF-SCS-23", "TP_VIEW^20"));
    EXPECT_FALSE(reply.HasResult());
}

TEST_F(ServiceExchangeTest, SlowServerIsCutOffByTheTimeout)
{
    ReplyXml(kSiteReply);
    delay_ = std::chrono::milliseconds(1500);
    const auto start = std::chrono::steady_clock::now();
    // Both limits are 300 ms, while the server waits 1500 ms. The call gives "" well before the
    // reply would have come.
    EXPECT_EQ(HttpGet("http://127.0.0.1" + server_.portSuffix() + "/ZUVU_SCS/pcs.do",
                      {std::chrono::milliseconds(300), std::chrono::milliseconds(300)}),
              "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1200));
}

TEST_F(ServiceExchangeTest, EndlessBodyIsCutAtTheLimitInBoundedTimeAndMemory)
{
    // A hostile or broken server that never ends its reply, with and without announcing a length.
    // The server's threads may still be writing when the client has given up: they own what
    // they use.
    const auto chunk = std::make_shared<const std::string>(64 * 1024, 'A');
    // Counts the bytes the endless route has offered. The shared pointers keep chunk and the count
    // alive in server threads that outlast the client.
    const auto sent = std::make_shared<std::atomic<std::size_t>>(0);
    server_.server().Get("/endless", [chunk, sent](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/html", [chunk, sent](std::size_t, httplib::DataSink& sink) {
            *sent += chunk->size();
            return sink.write(chunk->data(), chunk->size());
        });
    });
    server_.server().Get("/announced", [chunk](const httplib::Request&, httplib::Response& res) {
        // Announces 1 GiB and sends 64 KiB each time it is asked, never reaching the announced
        // length.
        res.set_content_provider(std::size_t(1) << 30, "text/html", [chunk](std::size_t, std::size_t, httplib::DataSink& sink) {
            return sink.write(chunk->data(), chunk->size());
        });
    });
    server_.server().Get("/fits", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(HttpLimits{}.maxBody, 'B'), "text/html");
    });
    const std::string base = "http://127.0.0.1" + server_.portSuffix();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(HttpGet(base + "/endless"), "");
    EXPECT_EQ(HttpGet(base + "/announced"), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // Under 64 MiB offered shows the client gave up on the endless body instead of reading on.
    EXPECT_LT(sent->load(), std::size_t(64) << 20) << "the transfer is abandoned, not read to the end";
    EXPECT_EQ(HttpGet(base + "/fits").size(), HttpLimits{}.maxBody) << "a body of exactly the limit is whole";
}

TEST_F(ServiceExchangeTest, AbortEndsAWaitingRequestWithinASecond)
{
    ReplyXml(kSiteReply);
    delay_ = std::chrono::milliseconds(2500);
    std::atomic<bool> abort{false};
    std::chrono::steady_clock::time_point aborted;
    std::thread stopper([&] {
        // Once the server holds the request.
        test::PollUntil([&] {
            std::lock_guard<std::mutex> lock(mutex_);
            return !targets_.empty();
        });
        aborted = std::chrono::steady_clock::now();
        abort = true;
    });
    CurlHttpClient http({}, &abort);
    EXPECT_EQ(http.Get("http://127.0.0.1" + server_.portSuffix() + "/ZUVU_SCS/pcs.do"), "");
    // The aborted request ends within a second of the flag being set, not after the server's
    // delay.
    EXPECT_LT(std::chrono::steady_clock::now() - aborted, std::chrono::milliseconds(1000));
    stopper.join();
    // The flag stays set, so a later Get returns "" without starting a request.
    EXPECT_EQ(http.Get("http://127.0.0.1" + server_.portSuffix() + "/ZUVU_SCS/pcs.do"), "") << "once set, no request starts";
}

TEST_F(ServiceExchangeTest, TwoThreadsExchangeAtOnce)
{
    ReplyXml(kSiteReply);
    std::atomic<int> good{0};
    // Each thread makes 40 requests with its own ServiceClient objects over the shared http_, and
    // counts only correct replies.
    auto worker = [&](const char* command) {
        for (int i = 0; i < 40; ++i) {
            const std::string record = PlayRecord({{"TP_VIEW", "20"}, {"N", std::to_string(i)}});
            const ServiceReply reply = Client().ServiceRequest(command, record);
            if (reply.Succeeded() && reply.Result("NM_SITE") == "서울 모텔")
                ++good;
        }
    };
    std::thread a(worker, "IF-SCS-15"), b(worker, "IF-VLC-04");
    a.join();
    b.join();
    // All 80 replies were read in full and right.
    EXPECT_EQ(good, 80);
    // The lock matches the handler's own locking of pdus_.
    std::lock_guard<std::mutex> lock(mutex_);
    for (const std::string& pdu : pdus_)
        EXPECT_EQ(DecipherWholeText(kRequestKey, pdu).rfind("TP_VIEW^20|N^", 0), 0u) << pdu;
}

} // namespace
} // namespace lodgeview
