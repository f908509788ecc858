// CMVK_HTTPNet against real HTTP on loopback: the substitute server for files, a bare server for
// replies the substitute server does not make.
#include "AdSyncFixture.h"
#include "LoopbackHttpServer.h"
#include "PollUntil.h"

#include "adsync/HttpNet.h"
#include "adsync/Installation.h"

#include <gmock/gmock.h>

#include <atomic>
#include <thread>
#include <vector>

namespace lodgeview::test {
namespace {

using ::testing::ElementsAre;

// Collects each progress report a download makes, for the tests to check their order and values
// afterwards. Callback is handed to CMVK_HTTPNet with the Recorded object as its context pointer.
// It copies each progress struct it is given and expects the reserved argument to be 1 on every
// call.
struct Recorded {
    std::vector<DownloadProgress> calls;
    static void Callback(void* context, std::int32_t reserved, const DownloadProgress* progress)
    {
        EXPECT_EQ(reserved, 1);
        static_cast<Recorded*>(context)->calls.push_back(*progress);
    }
};

class PageTest : public ::testing::Test {
protected:
    // Handlers that stream without end check stop_. Setting it here, before the members are
    // destroyed, lets their loops give up and return false once the test is over, rather than keep
    // writing into the server being torn down.
    ~PageTest() override { stop_ = true; }

    // The address of path on the bare server, with an explicit http scheme and the loopback host.
    std::string Url(const std::string& path) const { return "http://127.0.0.1" + http_.portSuffix() + path; }

    std::atomic<bool> stop_{false};
    LoopbackHttpServer http_;
};

TEST_F(PageTest, SendsItsHeadersAndTakesTheBodyUpToItsFirstNul)
{
    httplib::Headers seen;
    http_.server().Get("/page", [&](const httplib::Request& req, httplib::Response& res) {
        seen = req.headers;
        // The explicit length of 13 keeps the NUL at byte 8, and "tail" after it, in the body. The
        // check below can then show that GetPage itself cuts the text at the NUL.
        res.set_content(std::string("<a>1</a>\0tail", 13), "text/xml");
    });
    // The text starts non-empty, so the check below shows that a success replaces it rather than
    // adding to it.
    std::string text = "old";
    // Without a scheme the address is taken as http.
    ASSERT_TRUE(CMVK_HTTPNet().GetPage("127.0.0.1" + http_.portSuffix() + "/page", text));
    EXPECT_EQ(text, "<a>1</a>");
    // A page request sends a fixed User-Agent and declares text/html as its Content-Type, even
    // though it is a GET, and it sends no Accept header at all.
    EXPECT_EQ(seen.find("User-Agent")->second, "KESTREL APP");
    EXPECT_EQ(seen.find("Content-Type")->second, "text/html");
    EXPECT_EQ(seen.count("Accept"), 0u);
}

TEST_F(PageTest, AnythingButStatus200OrAnOversizedBodyIsRefusedAndLeavesTheTextAlone)
{
    http_.server().Get("/created", [](const httplib::Request&, httplib::Response& res) {
        res.status = 201;
        res.set_content("body", "text/plain");
    });
    http_.server().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("body", "text/plain");
    });
    // 1,023,999 bytes is the largest body GetPage takes. The 1,024,000 bytes of /too-large, one
    // more, are refused.
    http_.server().Get("/largest", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(1023999, 'a'), "text/plain");
    });
    http_.server().Get("/too-large", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(1024000, 'a'), "text/plain");
    });
    // Chunked: no length announced, the body simply goes on.
    http_.server().Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [this](std::size_t, httplib::DataSink& sink) {
            // Each chunk is 64 KiB, and the provider keeps returning true while the sink takes it.
            // The body never ends on its own, so only the size limit can stop the read.
            static const std::string block(64 * 1024, 'a');
            return !stop_ && sink.write(block.data(), block.size());
        });
    });

    std::string text;
    ASSERT_TRUE(CMVK_HTTPNet().GetPage(Url("/largest"), text));
    EXPECT_EQ(text.size(), 1023999u);
    // Each refused page must leave the caller's text exactly as it was, so a failed request never
    // yields a half-filled reply.
    for (const char* path : {"/created", "/missing", "/too-large", "/endless"}) {
        text = "untouched";
        EXPECT_FALSE(CMVK_HTTPNet().GetPage(Url(path), text)) << path;
        EXPECT_EQ(text, "untouched") << path;
    }
    // A scheme other than http is refused, unlike a missing scheme, which the first test showed is
    // taken as http.
    EXPECT_FALSE(CMVK_HTTPNet().GetPage("ftp://127.0.0.1" + http_.portSuffix() + "/page", text));
}

TEST_F(PageTest, AReplyThatStopsComingIsCutByTheStallTimeOut)
{
    http_.server().Get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [this](std::size_t, httplib::DataSink& sink) {
            // Before each single byte the provider naps 50 times 100 ms, 5 s in all. It checks
            // stop_ between naps so the destructor can end the wait early.
            for (int i = 0; i < 50 && !stop_; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return !stop_ && sink.write("a", 1);
        });
    });
    std::string text;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(CMVK_HTTPNet(nullptr, nullptr, nullptr, TestLimits()).GetPage(Url("/trickle"), text));
    // TestLimits stalls after 1 s, while the server's first byte would come only after 5 s.
    // Failing well within 4 s, under both that wait and the 5 s page total, can only be the stall
    // time-out's doing.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
}

// Downloads here use the fixture's substitute server and installation folder, and their files land
// under dl/ in that folder.
class DownloadTest : public AdSyncTest {
protected:
    std::string Local(const std::string& name) const { return Folder() + "/dl/" + name; }
    bool Download(const std::string& url, const std::string& local, Recorded* recorded = nullptr, std::uint32_t* error = nullptr,
                  const std::atomic<bool>* abort = nullptr)
    {
        // Each call builds a fresh CMVK_HTTPNet with the short test limits. The callback is passed
        // only when a Recorded is given, and ErrorCode is read after the attempt, so no state
        // carries over between calls.
        CMVK_HTTPNet net(recorded ? Recorded::Callback : nullptr, recorded, abort, TestLimits());
        const bool fetched = net.DownloadFile(url, local);
        if (error)
            *error = net.ErrorCode();
        return fetched;
    }
    // Nothing at path and no temporary file beside it.
    void ExpectNoFile(const std::string& path) const
    {
        // Both the final name and its PartialDownloadName are checked: a failed download must not
        // leave the temporary file behind either.
        EXPECT_FALSE(std::filesystem::exists(path)) << path;
        EXPECT_FALSE(std::filesystem::exists(PartialDownloadName(path))) << path;
    }
};

TEST_F(DownloadTest, AnnouncesTheLengthThenReportsEveryKilobyteWrittenAndRenamesTheFileIntoPlace)
{
    std::string bytes(3000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    Picture("MAIN", "logo/a.png", bytes);
    // This second bare server records the User-Agent of a file download. That must be
    // GetAppName(), not the fixed string a page request sends.
    LoopbackHttpServer agent;
    std::string userAgent;
    agent.server().Get("/a", [&](const httplib::Request& req, httplib::Response& res) {
        userAgent = req.get_header_value("User-Agent");
        res.set_content(bytes, "image/png");
    });

    Recorded recorded;
    ASSERT_TRUE(Download(Url("/ZUVU_SCS/adv/MAIN/logo/a.png"), Local("logo/a.png"), &recorded));
    EXPECT_EQ(ReadFile(Local("logo/a.png")), bytes);
    EXPECT_FALSE(std::filesystem::exists(PartialDownloadName(Local("logo/a.png"))));
    // For 3000 bytes there are four calls. One kind-0 call announces the length, then kind-1 calls
    // report the bytes written at 1024 and 2048 and a last one at 3000 for the remainder.
    ASSERT_EQ(recorded.calls.size(), 4u);
    EXPECT_EQ(recorded.calls[0].kind, 0);
    EXPECT_EQ(recorded.calls[0].value, 3000);
    std::vector<int> written;
    for (std::size_t i = 1; i < recorded.calls.size(); ++i) {
        EXPECT_EQ(recorded.calls[i].kind, 1);
        written.push_back(recorded.calls[i].value);
    }
    EXPECT_THAT(written, ElementsAre(1024, 2048, 3000));

    ASSERT_TRUE(Download("http://127.0.0.1" + agent.portSuffix() + "/a", Local("b.png")));
    EXPECT_EQ(userAgent, GetAppName());
}

TEST_F(DownloadTest, APresentFileIsKeptAndAnEmptyOneFetchedAnew)
{
    Picture("MAIN", "a.png", "fresh");
    WriteFile(Local("kept.png"), "old");
    Recorded recorded;
    // A non-empty file already at the local path counts as a success with no request and no
    // progress call. The server log shows no /ZUVU_SCS/adv/ request at all.
    EXPECT_TRUE(Download(Url("/ZUVU_SCS/adv/MAIN/a.png"), Local("kept.png"), &recorded));
    EXPECT_EQ(ReadFile(Local("kept.png")), "old");
    EXPECT_TRUE(recorded.calls.empty());
    EXPECT_EQ(Requests("/ZUVU_SCS/adv/"), 0);

    // An empty file is not taken as present, so it is fetched again and replaced.
    WriteFile(Local("empty.png"), "");
    EXPECT_TRUE(Download(Url("/ZUVU_SCS/adv/MAIN/a.png"), Local("empty.png")));
    EXPECT_EQ(ReadFile(Local("empty.png")), "fresh");
}

TEST_F(DownloadTest, FailuresLeaveNoFileAndTheirErrorCode)
{
    Picture("MAIN", "a.png", std::string(4096, 'x'));
    Picture("MAIN", "zero.png", "");
    // "plain" is a file, so plain/5.png cannot be created below it. That case fails only after the
    // length has been announced.
    WriteFile(Local("plain"), "a file where a folder would be");
    const std::string file = Url("/ZUVU_SCS/adv/MAIN/a.png");
    struct Case {
        const char* name;
        const char* fault; // "" for none
        std::string url;
        std::string local;
        bool announced; // the length was announced to the callback
        std::uint32_t error;
    };
    const Case cases[] = {
        {"no Content-Length", "no-length", file, Local("1.png"), false, 12150},
        {"Content-Length 0", "", Url("/ZUVU_SCS/adv/MAIN/zero.png"), Local("2.png"), false, 0},
        {"404", "", Url("/ZUVU_SCS/adv/MAIN/none.png"), Local("3.png"), false, 0},
        {"cut short", "cut-short", file, Local("4.png"), true, 12030},
        {"not a file", "", file, Local("plain/5.png"), true, 3},
        {"another scheme", "", "https://127.0.0.1/a.png", Local("6.png"), false, 0},
    };
    for (const Case& c : cases) {
        // Faults are cleared first so one case's fault cannot reach the next. The error starts at
        // 99, so even an expected 0 shows the code was written.
        Server().ClearFaults();
        if (*c.fault)
            Server().SetFault(devserver::ParseFault(c.fault));
        Recorded recorded;
        std::uint32_t error = 99;
        EXPECT_FALSE(Download(c.url, c.local, &recorded, &error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(!recorded.calls.empty(), c.announced) << c.name;
        ExpectNoFile(c.local);
    }

    LoopbackHttpServer gone;
    const std::string refused = "http://127.0.0.1" + gone.portSuffix() + "/a.png";
    // Starting a server and stopping it leaves a port that refuses connections. The failure is
    // 12029, which the error table below gives as a failed connection.
    gone.server().stop();
    std::uint32_t error = 0;
    EXPECT_FALSE(Download(refused, Local("7.png"), nullptr, &error));
    EXPECT_EQ(error, 12029u);
}

TEST_F(DownloadTest, AnUnauthorisedReplyIsAskedForAgainThreeTimesOnly)
{
    Picture("MAIN", "a.png", "x");
    Server().SetFault(devserver::ParseFault("http-error,status=401"));
    EXPECT_FALSE(Download(Url("/ZUVU_SCS/adv/MAIN/a.png"), Local("a.png")));
    // A 401 on every reply is asked for again three times, four requests in all, and the download
    // then fails.
    EXPECT_EQ(Requests("/ZUVU_SCS/adv/"), 4);

    Server().SetFault(devserver::ParseFault("http-error,status=407,count=2"));
    // With the 407 fault set with count=2, the download still succeeds within the repeats that a
    // 401 also gets.
    EXPECT_TRUE(Download(Url("/ZUVU_SCS/adv/MAIN/a.png"), Local("b.png")));
}

TEST_F(DownloadTest, AnAbortOrAStallEndsATransferUnderWayWithoutAFile)
{
    Picture("MAIN", "big.png", std::string(1 << 20, 'b'));
    Server().SetFault(devserver::ParseFault("slow,rate=50000"));
    std::atomic<bool> abort{false};
    std::chrono::steady_clock::time_point aborted;
    // The stopper waits until the partial file holds bytes, so the abort is raised while the
    // transfer is under way rather than before it starts.
    std::thread stopper([&] {
        // Once the transfer is under way: bytes have reached the temporary file.
        test::PollUntil([&] {
            std::error_code missing;
            // file_size with an error_code reports failure through missing instead of throwing
            // while the temporary file does not exist yet.
            return std::filesystem::file_size(PartialDownloadName(Local("big.png")), missing) > 0 && !missing;
        });
        aborted = std::chrono::steady_clock::now();
        abort = true;
    });
    std::uint32_t error = 0;
    EXPECT_FALSE(Download(Url("/ZUVU_SCS/adv/MAIN/big.png"), Local("big.png"), nullptr, &error, &abort));
    stopper.join();
    // The download must return within a second of the flag being set, which shows the abort is
    // checked during a transfer.
    EXPECT_LT(std::chrono::steady_clock::now() - aborted, std::chrono::milliseconds(1000));
    EXPECT_EQ(error, 12017u);
    ExpectNoFile(Local("big.png"));

    // Fewer bytes than the stall limit asks for, every second.
    Server().SetFault(devserver::ParseFault("slow,rate=100"));
    HttpNetLimits limits = TestLimits();
    // stallBytes is raised to 1000 while the server sends at rate=100, so the stall rule fails the
    // transfer with 12002, the time-out code, even though bytes keep arriving.
    limits.stallBytes = 1000;
    CMVK_HTTPNet net(nullptr, nullptr, nullptr, limits);
    EXPECT_FALSE(net.DownloadFile(Url("/ZUVU_SCS/adv/MAIN/big.png"), Local("big.png")));
    EXPECT_EQ(net.ErrorCode(), 12002u);
    ExpectNoFile(Local("big.png"));
}

// No more than the announced length is ever stored, and a transfer ends at its deadline however
// steadily the bytes come.
TEST_F(DownloadTest, ABodyPastItsLengthOrItsDeadlineFailsWithoutAFile)
{
    LoopbackHttpServer http;
    // A chunked body, which ends where its chunks end, beside a Content-Length it goes past.
    http.server().Get("/overlong", [](const httplib::Request&, httplib::Response& res) {
        // The header announces 5 bytes but the chunked body sends 30. The download must fail
        // instead of storing more than was announced.
        res.set_header("Content-Length", "5");
        res.set_chunked_content_provider("image/png", [](std::size_t, httplib::DataSink& sink) {
            sink.write("hello, and more than announced", 30);
            sink.done();
            return true;
        });
    });
    Picture("MAIN", "big.png", std::string(1 << 20, 'b'));
    // At rate=4000 the 1 MiB picture keeps coming long past a one-second deadline. In the second
    // and third cases the deadline, not the stall rule, ends the transfer.
    Server().SetFault(devserver::ParseFault("slow,rate=4000"));
    const struct {
        const char* name;
        std::string url;
        Deadline deadline;
        std::uint32_t error;
    } cases[] = {
        {"chunked past its Content-Length", "http://127.0.0.1" + http.portSuffix() + "/overlong", Deadline::max(), 12152},
        {"steady above the stall limit, past the deadline", Url("/ZUVU_SCS/adv/MAIN/big.png"),
         std::chrono::steady_clock::now() + std::chrono::seconds(1), 12002},
        {"a deadline already past", Url("/ZUVU_SCS/adv/MAIN/big.png"), std::chrono::steady_clock::now(), 12002},
    };
    for (const auto& c : cases) {
        CMVK_HTTPNet net(nullptr, nullptr, nullptr, TestLimits());
        EXPECT_FALSE(net.DownloadFile(c.url, Local("a.png"), c.deadline)) << c.name;
        // Elapsed time is measured from the deadline, or from now for the max deadline. Each case
        // must end within 1.5 s of that point.
        EXPECT_LT(std::chrono::steady_clock::now() - std::min(c.deadline, std::chrono::steady_clock::now()),
                  std::chrono::milliseconds(1500))
            << c.name;
        EXPECT_EQ(net.ErrorCode(), c.error) << c.name;
        ExpectNoFile(Local("a.png"));
    }
}

// An address holding characters a URL cannot carry as they are (NM_URL comes as the server
// wrote it) is sent escaped, as a browser would send it; an escape already made stays.
TEST_F(DownloadTest, AnAddressIsSentAsABrowserWouldSendIt)
{
    Picture("MAIN", "logo/a b{1}.png", "ab");
    // The space and braces go out as %20, %7B and %7D, and the server log records the target
    // exactly as it was sent.
    const std::string sent = "/ZUVU_SCS/adv/MAIN/logo/a%20b%7B1%7D.png";
    // There are three forms of the address: raw, already escaped (which must not be escaped a
    // second time), and without a scheme.
    const std::string addresses[] = {
        Url("/ZUVU_SCS/adv/MAIN/logo/a b{1}.png"),
        Url(sent),
        "127.0.0.1" + server_->portSuffix() + "/ZUVU_SCS/adv/MAIN/logo/a b{1}.png",
    };
    for (const std::string& address : addresses) {
        // The file is removed before each address, because a present file is kept without a
        // request, and the log check would then read an earlier entry.
        std::filesystem::remove(Local("a.png"));
        ASSERT_TRUE(Download(address, Local("a.png"))) << address;
        EXPECT_EQ(ReadFile(Local("a.png")), "ab");
        EXPECT_EQ(Server().Log().Entries().back().target, sent) << address;
    }
}

TEST(ErrorText, TheTableOfTheErrorCodes)
{
    EXPECT_EQ(GetErrorText(6), "The handle that was passed to the API has been either invalidated or closed. ");
    EXPECT_EQ(GetErrorText(12002), "The request has timed out. ");
    EXPECT_EQ(GetErrorText(12029), "The attempt to connect to the server failed. ");
    EXPECT_EQ(GetErrorText(12111), "The FTP operation was not completed because the session was aborted.");
    EXPECT_EQ(GetErrorText(12112), "Passive mode is not available on the server.");
    for (std::uint32_t code : {12056u, 12057u, 12170u})
        EXPECT_EQ(GetErrorText(code), "SSL certificate was revoked. ");
    for (std::uint32_t code : {0u, 12035u, 12051u, 12175u})
        EXPECT_EQ(GetErrorText(code), "") << code;

    int rows = 0;
    // Scanning codes 0 to 12999 finds 96 non-empty texts. Each ends in ". " except those of 12111
    // and 12112, which end in a bare ".".
    for (std::uint32_t code = 0; code < 13000; ++code) {
        const std::string text = GetErrorText(code);
        if (text.empty())
            continue;
        ++rows;
        const bool bare = code == 12111 || code == 12112;
        EXPECT_EQ(text.substr(text.size() - (bare ? 1 : 2)), bare ? "." : ". ") << code;
    }
    EXPECT_EQ(rows, 96);
}

} // namespace
} // namespace lodgeview::test
