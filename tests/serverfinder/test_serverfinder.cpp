// The server finder's logic against substitute VOD servers on loopback addresses (time of the
// search on a fake clock, announcements over real UDP) and the updater's stand-in, headless.
#include "serverfinder/ServerSearch.h"

#include "LoopbackHttpServer.h"
#include "LoopbackPort.h"
#include "RunProgram.h"
#include "SpinEventLoop.h"
#include "TempFolder.h"
#include "cipher/WholeTextCipher.h"
#include "devserver/VodServer.h"
#include "fakes/FakeClock.h"
#include "platform/ProgramStart.h"
#include "player/config/IniFile.h"

#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>

namespace lodgeview::serverfinder {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;
using Icon = ServerCheckView::Icon;
using test::TempFolder;

const std::string kBin = LODGEVIEW_BIN_DIR;

TEST(StartCommand, OneArgumentInAnyLetterCase)
{
    const struct {
        Strings args;
        bool start;
    } cases[] = {
        {{"Tavira Start"}, true},
        {{"TAVIRA START"}, true},
        {{"tavira sTART"}, true},
        {{}, false},
        {{"Tavira", "Start"}, false},
        {{"Tavira Start", "x"}, false},
        {{"Tavira  Start"}, false},
        {{"Tavira Start "}, false},
        {{""}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsStartCommand(c.args), c.start) << testing::PrintToString(c.args);
}

TEST(AnnouncePort, OnlyAPortNumber)
{
    EXPECT_EQ(AnnouncePortNumber("9100"), 9100);
    EXPECT_EQ(AnnouncePortNumber("65535"), 65535);
    for (const char* text : {"", "0", "65536", "99999999999", "-1", "+9100", " 9100", "91x", "abc"})
        EXPECT_EQ(AnnouncePortNumber(text), std::nullopt) << '"' << text << '"';
}

// A load figure is a plain decimal from 0 to kMaxLoadFigure: a peer bidding an absurd figure to
// win the choice is passed over.
TEST(LoadFigure, OnlyAQualifyingReplyHasOne)
{
    const auto reply = [](const std::string& figure) {
        return "<PDU><RESULT><MESSAGE>SUCCESS</MESSAGE><CONNECT_CNT>" + figure + "</CONNECT_CNT></RESULT></PDU>";
    };
    const struct {
        std::string xml;
        std::optional<long> figure;
    } cases[] = {
        {reply("7"), 7},
        {"<X><RESULT><CONNECT_CNT>0</CONNECT_CNT><MESSAGE>SUCCESS</MESSAGE></RESULT></X>", 0},
        {reply("007"), 7},
        {reply("10000"), 10000},
        {reply("10001"), std::nullopt},
        {reply("2147483647"), std::nullopt},
        {reply("99999999999999999999"), std::nullopt},
        {reply("-4"), std::nullopt},
        {reply("+7"), std::nullopt},
        {reply(" 7"), std::nullopt},
        {reply("7.0"), std::nullopt},
        {reply("1e3"), std::nullopt},
        {reply(""), std::nullopt},
        {"<PDU><CODE>E100</CODE></PDU>", std::nullopt},
        {"<PDU><RESULT/></PDU>", std::nullopt},
        {"<PDU><RESULT><MESSAGE>success</MESSAGE><CONNECT_CNT>7</CONNECT_CNT></RESULT></PDU>", std::nullopt},
        {"<PDU><RESULT><MESSAGE>FAIL</MESSAGE><CONNECT_CNT>7</CONNECT_CNT></RESULT></PDU>", std::nullopt},
        {"<PDU><RESULT><MESSAGE>SUCCESS</MESSAGE></RESULT></PDU>", std::nullopt},
        {reply("many"), std::nullopt},
        {reply("7x"), std::nullopt},
        {"<PDU><MESSAGE>SUCCESS</MESSAGE><CONNECT_CNT>7</CONNECT_CNT></PDU>", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoadFigure(ServiceReply::FromBody(EncipherWholeText(kReplyKey, c.xml))), c.figure) << c.xml;
}

TEST(ChooseByLoad, TheGreatestAboveZeroTheEarlierAmongEquals)
{
    using Figures = std::vector<std::optional<long>>;
    const struct {
        Figures figures;
        std::optional<std::size_t> chosen;
    } cases[] = {
        {{3, 7}, 1},
        {{5, 5}, 0},
        {{7, 3}, 0},
        {{0, 0}, std::nullopt},
        {{std::nullopt, 2}, 1},
        {{std::nullopt, std::nullopt}, std::nullopt},
        {{}, std::nullopt},
        {{1, std::nullopt, 4, 4, 2}, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseByLoad(c.figures), c.chosen) << testing::PrintToString(c.figures);
}

// Answered means a request that completed without error: a 2xx reply, whatever its body holds,
// an empty one included; the request carries the terminals' header values.
TEST(StoredServerAnswers, AnyCompletedReply)
{
    test::LoopbackHttpServer server;
    int status = 200;
    std::string body, userAgent, accept;
    server.server().Get("/ZUVU_SCS/scs.do", [&](const httplib::Request& req, httplib::Response& res) {
        userAgent = req.get_header_value("User-Agent");
        accept = req.get_header_value("Accept");
        res.status = status;
        res.set_content(body, "text/html");
    });
    TDM dm;
    dm.ServerIP = "127.0.0.1";
    dm.PortSuffix = server.portSuffix();
    const struct {
        int status;
        const char* body;
        bool answered;
    } cases[] = {{200, "not even XML", true}, {200, "", true},  {204, "", true},
                 {500, "error page", false},  {404, "", false}, {302, "", false}};
    for (const auto& c : cases) {
        status = c.status;
        body = c.body;
        EXPECT_EQ(StoredServerAnswers(dm), c.answered) << c.status << " \"" << c.body << '"';
    }
    EXPECT_EQ(userAgent, "Mozilla/3.0 (compatible; Indy Library)");
    EXPECT_EQ(accept, "text/html, */*");
}

// A free UDP port on loopback for the announcements.
int FreeUdpPort()
{
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(s);
    return ntohs(address.sin_port);
}

class RecordingView final : public ServerCheckView {
public:
    void ShowMessage(const std::string& text, Icon icon) override { messages.push_back({text, icon}); }
    void CloseWindow() override
    {
        closed = true;
        search->FormClose();
    }
    void EndProgram() override { ended = true; }

    ServerSearch* search = nullptr;
    std::vector<std::pair<std::string, Icon>> messages;
    bool closed = false, ended = false;
};

// A building on loopback: VOD servers on 127.0.0.1, 127.0.0.2, … sharing one HTTP port, and a
// terminal's installation folder with NGTV.INI. The search runs on a fake clock; the updater
// is the development kit's stand-in, recording into the folder.
class ServerFinderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("RVAU_RECORD", folder_.Path("rvau.txt").c_str(), 1);
        udpPort_ = FreeUdpPort();
    }

    // Server n (1, 2, …) on 127.0.0.n with load figure connectCount.
    devserver::VodServer& AddServer(long connectCount)
    {
        devserver::ServerOptions options;
        options.host = "127.0.0." + std::to_string(servers_.size() + 1);
        options.port = servers_.empty() ? 0 : servers_[0]->Port();
        options.mediaFolder = LODGEVIEW_DEVSERVER_MEDIA;
        options.connectCount = connectCount;
        servers_.push_back(std::make_unique<devserver::VodServer>(options));
        servers_.back()->Start();
        return *servers_.back();
    }
    std::string PortSuffix() const { return ":" + std::to_string(servers_.at(0)->Port()); }

    void Ini(const std::string& section, const std::string& key, const std::string& value)
    {
        WriteIniText(folder_.Path("NGTV.INI"), section, key, value);
    }
    std::string StoredIp() const { return ReadIniText(folder_.Path("NGTV.INI"), "SERVER", "IP", "(none)"); }

    // Reads the settings, creates and shows the window's logic, and waits for the quick check.
    void Show() { Show(clock_); }
    void Show(Clock& clock)
    {
        search_.reset();
        dm_.DataModuleCreate(folder_.path().string() + "/");
        search_ = std::make_unique<ServerSearch>(dm_, clock, view_, kBin + "AutoUpdate/RVAU");
        view_.search = search_.get();
        search_->FormCreate();
        search_->FormShow();
        EXPECT_TRUE(test::SpinUntil([&] { return search_->CurrentStage() != ServerSearch::Stage::Checking; }))
            << "the quick check never ended";
    }
    // The first tick: the search listens from here on.
    void StartListening() { clock_.Advance(kFirstTick); }
    // Server n announces until it is a candidate.
    void Announce(std::size_t n)
    {
        const std::string host = "127.0.0." + std::to_string(n);
        servers_.at(n - 1)->Announce({"127.0.0.1", udpPort_, 20ms});
        const auto& candidates = dm_.ServerCandidates;
        ASSERT_TRUE(test::SpinUntil([&] { return std::find(candidates.begin(), candidates.end(), host) != candidates.end(); }))
            << host << " never arrived";
    }
    // The end of listening, and the decision once the candidates have answered.
    void EndListening()
    {
        clock_.Advance(kListenTime);
        EXPECT_TRUE(test::SpinUntil([&] { return search_->CurrentStage() == ServerSearch::Stage::Over; }))
            << "the search never ended";
    }

    // The updater's recorded arguments, once it has started.
    Strings UpdaterArguments()
    {
        const auto recorded = [&] {
            if (folder_.Names().count("rvau.txt") == 0)
                return false;
            const std::string text = folder_.Get("rvau.txt");
            return !text.empty() && text.back() == '\n';
        };
        EXPECT_TRUE(test::SpinUntil(recorded, 5s)) << "the updater never started";
        std::string text = folder_.Get("rvau.txt");
        text.pop_back();
        std::istringstream line(text);
        Strings fields;
        for (std::string field; std::getline(line, field, '\t');)
            fields.push_back(field);
        fields.erase(fields.begin()); // the start time
        return fields;
    }
    Strings Commands(std::size_t n) const
    {
        Strings commands;
        for (const auto& entry : servers_.at(n - 1)->Log().Entries())
            commands.push_back(entry.command);
        return commands;
    }

    TempFolder folder_;
    int udpPort_ = 0;
    std::vector<std::unique_ptr<devserver::VodServer>> servers_;
    TDM dm_;
    test::FakeClock clock_;
    RecordingView view_;
    std::unique_ptr<ServerSearch> search_;
};

TEST_F(ServerFinderTest, StoredServerThatAnswersIsUsedAtOnce)
{
    AddServer(3);
    Ini("HTTP", "PORT", PortSuffix().substr(1));
    Ini("SERVER", "PORT", std::to_string(udpPort_));
    Ini("SERVER", "IP", "127.0.0.1");
    Show();
    EXPECT_TRUE(view_.closed);
    EXPECT_TRUE(view_.messages.empty());
    EXPECT_EQ(UpdaterArguments(), (Strings{"127.0.0.1", PortSuffix()}));
    const auto log = servers_[0]->Log().Entries();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].record, "TP_VIEW^20");
    EXPECT_EQ(log[0].target, "/ZUVU_SCS/scs.do?CMD=IF-ONS-43&PDU=" + EncipherWholeText(kRequestKey, "TP_VIEW^20"))
        << "the PDU goes into the address as it is";
}

// A stored server that does not answer (nothing listens, or an HTTP error) leads to the search;
// a single sender is taken without a question, counted once however often it announces.
TEST_F(ServerFinderTest, UnansweredStoredServerLeadsToTheSearch)
{
    for (const char* stored : {"127.0.0.3", "127.0.0.1"}) {
        SCOPED_TRACE(stored);
        servers_.clear();
        AddServer(3).SetFault(devserver::MakeFault("http-error", {}));
        AddServer(3);
        Ini("HTTP", "PORT", PortSuffix().substr(1));
        Ini("SERVER", "PORT", std::to_string(udpPort_));
        Ini("SERVER", "IP", stored);
        std::remove(folder_.Path("rvau.txt").c_str());
        dm_ = TDM();
        Show();
        EXPECT_FALSE(view_.closed);
        StartListening();
        Announce(2);
        const std::size_t sent = servers_[1]->AnnouncementsSent();
        EXPECT_TRUE(test::SpinUntil([&] { return servers_[1]->AnnouncementsSent() >= sent + 10; }))
            << "ten more datagrams from it";
        EXPECT_EQ(dm_.ServerCandidates, Strings{"127.0.0.2"});
        EndListening();
        EXPECT_TRUE(view_.closed);
        EXPECT_EQ(StoredIp(), "127.0.0.2");
        EXPECT_EQ(UpdaterArguments(), (Strings{"127.0.0.2", PortSuffix()}));
        EXPECT_EQ(Commands(2), Strings{}) << "a single sender is not asked";
        view_ = RecordingView();
    }
}

TEST_F(ServerFinderTest, WindowClosedBeforeTheSearchHandsOverNoServer)
{
    AddServer(3);
    Ini("HTTP", "PORT", PortSuffix().substr(1));
    Ini("SERVER", "PORT", std::to_string(udpPort_));
    Ini("SERVER", "IP", "127.0.0.3"); // does not answer
    Show();
    search_->FormClose();
    EXPECT_EQ(view_.messages, (std::vector<std::pair<std::string, Icon>>{{kNotFound, Icon::Warning}}));
    clock_.Advance(kFirstTick + kListenTime);
    EXPECT_EQ(view_.messages.size(), 1u) << "the search is over";
    QTest::qWait(300); // an absence: the time an updater that was started needs for its record
    EXPECT_EQ(folder_.Names().count("rvau.txt"), 0u);
}

TEST_F(ServerFinderTest, TheGreatestLoadFigureWinsTheEarlierAmongEquals)
{
    const struct {
        long first, second;
        const char* fault;  // on the first server's IF-ONS-37
        const char* chosen; // nullptr: none qualifies
    } cases[] = {
        {3, 7, nullptr, "127.0.0.2"},  {5, 5, nullptr, "127.0.0.1"},      {7, 3, nullptr, "127.0.0.1"},
        {0, 0, nullptr, nullptr},      {9, 2, "no-success", "127.0.0.2"}, {9, 2, "broken-base64", "127.0.0.2"},
        {9, 0, "no-success", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " and " << c.second << " " << (c.fault ? c.fault : ""));
        servers_.clear();
        AddServer(c.first);
        AddServer(c.second);
        if (c.fault)
            servers_[0]->SetFault(devserver::MakeFault(c.fault, {{"match", "IF-ONS-37"}}));
        Ini("HTTP", "PORT", PortSuffix().substr(1));
        Ini("SERVER", "PORT", std::to_string(udpPort_));
        Ini("SERVER", "IP", "127.0.0.3"); // stored, not answering
        std::remove(folder_.Path("rvau.txt").c_str());
        dm_ = TDM();
        view_ = RecordingView();
        Show();
        StartListening();
        Announce(1);
        Announce(2);
        EndListening();
        EXPECT_EQ(Commands(1), Strings{"IF-ONS-37"});
        EXPECT_EQ(Commands(2), Strings{"IF-ONS-37"});
        if (c.chosen) {
            EXPECT_TRUE(view_.messages.empty());
            EXPECT_EQ(StoredIp(), c.chosen);
            EXPECT_EQ(UpdaterArguments(), (Strings{c.chosen, PortSuffix()}));
        } else {
            EXPECT_EQ(view_.messages, (std::vector<std::pair<std::string, Icon>>{{kCannotConnect, Icon::Warning}}));
            EXPECT_TRUE(view_.ended);
            EXPECT_FALSE(view_.closed) << "ends without the closing step";
            EXPECT_EQ(StoredIp(), "127.0.0.3") << "the old address stays";
        }
    }
    EXPECT_EQ(folder_.Names().count("rvau.txt"), 0u) << "no updater for the last case";
}

// Server 1 (the busier one) killed (its port refuses) or silent (its port never accepts) when it
// is checked as the stored server, or when it is asked for its load after it announced: each
// exchange with it ends within the finder's connection limit and the search goes on to server 2.
// Once it is back on its port, the next start takes it at once.
TEST_F(ServerFinderTest, AServerGoneIsPassedOverAndTakenAgainOnceBack)
{
    std::optional<test::LoopbackPort> silent;
    const std::pair<const char*, std::function<void()>> deaths[] = {
        {"killed", [this] { servers_[0]->Stop(); }},
        {"silent",
         [&] {
             servers_[0]->Stop();
             silent.emplace(servers_[0]->Port());
             silent->Stall();
         }},
    };
    for (const bool stored : {true, false}) {
        for (const auto& [how, death] : deaths) {
            SCOPED_TRACE(std::string(how) + (stored ? " as the stored server" : " before the load question"));
            servers_.clear();
            silent.reset();
            AddServer(9);
            AddServer(2);
            Ini("HTTP", "PORT", PortSuffix().substr(1));
            Ini("SERVER", "PORT", std::to_string(udpPort_));
            Ini("SERVER", "IP", stored ? "127.0.0.1" : "127.0.0.3");
            std::remove(folder_.Path("rvau.txt").c_str());
            dm_ = TDM();
            view_ = RecordingView();
            if (stored)
                death();
            auto begin = std::chrono::steady_clock::now();
            Show();
            EXPECT_LT(std::chrono::steady_clock::now() - begin, kFinderLimits.connect + 1s);
            EXPECT_FALSE(view_.closed);
            StartListening();
            if (!stored)
                Announce(1);
            Announce(2);
            if (!stored)
                death();
            begin = std::chrono::steady_clock::now();
            EndListening();
            EXPECT_LT(std::chrono::steady_clock::now() - begin, kFinderLimits.connect + 1s);
            EXPECT_TRUE(view_.messages.empty());
            EXPECT_EQ(StoredIp(), "127.0.0.2");
            EXPECT_EQ(UpdaterArguments(), (Strings{"127.0.0.2", PortSuffix()}));

            silent.reset();
            devserver::ServerOptions options;
            options.port = servers_[0]->Port();
            options.mediaFolder = LODGEVIEW_DEVSERVER_MEDIA;
            servers_[0] = std::make_unique<devserver::VodServer>(options);
            servers_[0]->Start();
            Ini("SERVER", "IP", "127.0.0.1");
            std::remove(folder_.Path("rvau.txt").c_str());
            dm_ = TDM();
            view_ = RecordingView();
            Show();
            EXPECT_TRUE(view_.closed) << "the stored server answers";
            EXPECT_EQ(UpdaterArguments(), (Strings{"127.0.0.1", PortSuffix()}));
        }
    }
}

// Peers on the room LAN on 127.0.0.10 and up, each announcing once; every other one accepts TCP
// connections on the servers' HTTP port and never answers.
class HostilePeers {
public:
    HostilePeers(int count, int httpPort, int udpPort)
    {
        for (int n = 0; n < count; ++n) {
            const std::string host = "127.0.0." + std::to_string(10 + n);
            if (n % 2 == 0)
                silent_.push_back(Socket(SOCK_STREAM, host, httpPort));
            const int udp = Socket(SOCK_DGRAM, host, 0);
            const sockaddr_in to = Address("127.0.0.1", udpPort);
            EXPECT_EQ(::sendto(udp, "x", 1, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to), 1);
            ::close(udp);
            hosts.push_back(host);
        }
        for (const int fd : silent_)
            EXPECT_EQ(::listen(fd, 64), 0);
    }
    ~HostilePeers()
    {
        for (const int fd : silent_)
            ::close(fd);
    }
    HostilePeers(const HostilePeers&) = delete;
    HostilePeers& operator=(const HostilePeers&) = delete;

    Strings hosts;

private:
    static sockaddr_in Address(const std::string& host, int port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        ::inet_pton(AF_INET, host.c_str(), &address.sin_addr);
        return address;
    }
    static int Socket(int type, const std::string& host, int port)
    {
        const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
        const sockaddr_in address = Address(host, port);
        EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << host << ":" << port;
        return fd;
    }
    std::vector<int> silent_;
};

// Sixteen peers announce before the servers; half of them take the load question's connection
// and never answer, and one server bids an absurd load figure. On the real clock, the search
// ends within 15 s with the real server, and the user-interface thread never stalls meanwhile.
TEST_F(ServerFinderTest, PeersAnnouncingFirstNeitherCrowdOutNorHoldUpTheServer)
{
    AddServer(3);
    AddServer(2147483647);
    Ini("HTTP", "PORT", PortSuffix().substr(1));
    Ini("SERVER", "PORT", std::to_string(udpPort_));
    Ini("SERVER", "IP", "127.0.0.30"); // stored, nothing listens there
    QtClock clock;
    auto longestStall = std::chrono::steady_clock::duration::zero();
    auto lastTick = std::chrono::steady_clock::now();
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const auto now = std::chrono::steady_clock::now();
        longestStall = std::max(longestStall, now - lastTick);
        lastTick = now;
    });
    ticker.start(10);

    const auto begin = std::chrono::steady_clock::now();
    Show(clock);
    ASSERT_TRUE(test::SpinUntil([&] { return search_->CurrentStage() == ServerSearch::Stage::Listening; }));
    const HostilePeers peers(16, servers_[0]->Port(), udpPort_);
    ASSERT_TRUE(test::SpinUntil([&] { return dm_.ServerCandidates.size() == peers.hosts.size(); }));
    Announce(2);
    Announce(1);
    ASSERT_TRUE(test::SpinUntil([&] { return view_.closed || view_.ended; }, 20s));
    const auto searchTime = std::chrono::steady_clock::now() - begin;
    ticker.stop();

    Strings expected = peers.hosts;
    expected.insert(expected.end(), {"127.0.0.2", "127.0.0.1"});
    EXPECT_EQ(dm_.ServerCandidates, expected);
    EXPECT_TRUE(view_.messages.empty());
    EXPECT_EQ(StoredIp(), "127.0.0.1");
    EXPECT_EQ(UpdaterArguments(), (Strings{"127.0.0.1", PortSuffix()}));
    EXPECT_EQ(Commands(1), Strings{"IF-ONS-37"});
    EXPECT_EQ(Commands(2), Strings{"IF-ONS-37"});
    const auto ms = [](auto d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
    EXPECT_LT(searchTime, 15s);
    EXPECT_LT(longestStall, 1s); // a request on this thread would hold it for 5 s
    std::printf("search %lld ms, longest stall of the user-interface thread %lld ms\n", static_cast<long long>(ms(searchTime)),
                static_cast<long long>(ms(longestStall)));
}

TEST_F(ServerFinderTest, EmptyHttpPortPartGivesTheAddressAndOneBlank)
{
    AddServer(3);
    Ini("SERVER", "PORT", std::to_string(udpPort_));
    Show();
    StartListening();
    Announce(1);
    EndListening();
    EXPECT_EQ(UpdaterParameters(dm_), "127.0.0.1 ");
    EXPECT_EQ(UpdaterArguments(), Strings{"127.0.0.1"});
}

// Nothing heard: the not-found message, nothing written, no updater. A [SERVER] PORT that is no
// port is reported at creation, and the search then hears nothing.
TEST_F(ServerFinderTest, NoSenderEndsWithTheNotFoundMessage)
{
    AddServer(3);
    for (const std::string& port : {std::to_string(udpPort_), std::string("abc"), std::string()}) {
        SCOPED_TRACE('"' + port + '"');
        Ini("SERVER", "PORT", port);
        const std::string before = folder_.Get("NGTV.INI");
        dm_ = TDM();
        view_ = RecordingView();
        Show();
        StartListening();
        if (port == "abc") { // announcements to the port the search would have used
            servers_[0]->Announce({"127.0.0.1", udpPort_, 20ms});
            EXPECT_TRUE(test::SpinUntil([&] { return servers_[0]->AnnouncementsSent() >= 3; }));
        }
        EndListening();
        servers_[0]->StopAnnouncing();
        std::vector<std::pair<std::string, Icon>> expected{{kNotFound, Icon::Warning}};
        if (port != std::to_string(udpPort_))
            expected.insert(expected.begin(),
                            {"NGTV.INI [SERVER] PORT \"" + port + "\" 는 올바른 포트 번호가 아닙니다.", Icon::Error});
        EXPECT_EQ(view_.messages, expected);
        EXPECT_TRUE(view_.closed);
        EXPECT_EQ(folder_.Get("NGTV.INI"), before);
    }
    QTest::qWait(300); // an absence: the time an updater that was started needs for its record
    EXPECT_EQ(folder_.Names().count("rvau.txt"), 0u);
}

TEST_F(ServerFinderTest, PortTakenEndsWithTheErrorMessage)
{
    const int taken = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(udpPort_));
    ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    Ini("SERVER", "PORT", std::to_string(udpPort_));
    Show();
    StartListening();
    ::close(taken);
    EXPECT_EQ(view_.messages, (std::vector<std::pair<std::string, Icon>>{{kCannotConnect, Icon::Error}}));
    EXPECT_TRUE(view_.ended);
    EXPECT_FALSE(view_.closed);
}

// The stand-in goes on to RVDM in its folder's parent, as the real updater does, only when asked.
TEST(UpdaterStandIn, GoesOnToRvdmWhenAsked)
{
    TempFolder folder;
    std::filesystem::create_directory(folder.path() / "AutoUpdate");
    std::filesystem::copy_file(kBin + "AutoUpdate/RVAU", folder.path() / "AutoUpdate/RVAU");
    folder.Put("RVDM", "#!/bin/sh\necho \"$#|$1|$2\" >> \"$(dirname \"$0\")/rvdm.txt\"\n");
    std::filesystem::permissions(folder.path() / "RVDM", std::filesystem::perms::owner_all);
    setenv("RVAU_RECORD", folder.Path("rvau.txt").c_str(), 1);
    for (const char* chain : {"0", "1"}) {
        setenv("RVAU_START_RVDM", chain, 1);
        const test::ProgramRun updater = test::RunProgram(folder.Path("AutoUpdate/RVAU"), {"127.0.0.1", ":8080"}, 5s);
        ASSERT_TRUE(updater.finished);
        EXPECT_EQ(updater.exitCode, 0) << chain;
        EXPECT_EQ(updater.standardError, "") << chain;
    }
    unsetenv("RVAU_START_RVDM");
    ASSERT_TRUE(test::SpinUntil([&] { return folder.Names().count("rvdm.txt") > 0; }, 5s));
    QTest::qWait(200); // an absence: the time a second RVDM would need for its line
    EXPECT_EQ(folder.Get("rvdm.txt"), "2|127.0.0.1|:8080\n") << "once, with the updater's arguments";
    const std::string record = folder.Get("rvau.txt");
    EXPECT_EQ(std::count(record.begin(), record.end(), '\n'), 2);
}

} // namespace
} // namespace lodgeview::serverfinder
