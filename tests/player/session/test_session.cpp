// The command channel and the movie session against the fake media player, fake browsers, a
// fake clock, the real media control panel and the substitute VOD server: what is sent in
// which order, what plays, what the guest sees, and the failures.
#include "player/session/CommandChannel.h"
#include "player/session/MovieSession.h"
#include "player/session/PlayCommand.h"

#include "SampleVodServer.h"
#include "SpinEventLoop.h"
#include "TempFolder.h"
#include "devserver/Faults.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeMediaControlView.h"
#include "fakes/FakeMediaPlayer.h"
#include "fakes/FakeWebBrowser.h"
#include "platform/SanitizerBuild.h"
#include "platform/Text.h"
#include "platform/TimeStamp.h"
#include "player/service/ServiceExchange.h"
#include "player/service/ServiceWire.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace lodgeview {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

TEST(PlayCommand, FieldsAtFixedPositions)
{
    const struct {
        std::string text;
        std::optional<PlayCommand> command;
    } cases[] = {
        {"TAVIRA_VIDEO=CONTENT_IDX=M1001|GRADE=X|PREVIEW=Y|PREVIEW_LIMIT=90000", PlayCommand{"M1001", "X", "Y", "90000"}},
        // Only the movie id: a normal, non-adult title with the paid check.
        {"TAVIRA_VIDEO=CONTENT_IDX=M1001", PlayCommand{"M1001", "", "N", "300000"}},
        {"TAVIRA_VIDEO=CONTENT_IDX=M1001|GRADE=|PREVIEW=|PREVIEW_LIMIT=", PlayCommand{"M1001", "", "N", "300000"}},
        // Names of the wrong length: the values are cut at the fixed positions all the same.
        {"TAVIRA_VIDEO=MOVIE_ID=M1001|RATE=XY|PREVIEW_FLAG=Y", PlayCommand{"01", "Y", "FLAG=Y", "300000"}},
        {"TAVIRA_VIDEO=ID=M1001|GRADE=X", std::nullopt},
        // The body is cut 13 characters from the start, wherever the prefix stands.
        {"xTAVIRA_VIDEO=CONTENT_IDX=M1001", PlayCommand{"=M1001", "", "N", "300000"}},
        // Characters, not bytes: a Korean name part of 12 characters is skipped whole.
        {"TAVIRA_VIDEO=영화번호영화번호영화번=M1001", PlayCommand{"M1001", "", "N", "300000"}},
        {"TAVIRA_VIDEO=CONTENT_IDX=(a|b)|GRADE=Y", PlayCommand{"(a|b)", "Y", "N", "300000"}},
        {"TAVIRA_VIDEO=CONTENT_IDX=|GRADE=X|PREVIEW=N", std::nullopt},
        {"tavira_video=CONTENT_IDX=M1001", std::nullopt},
        {"http://server/ZUVU_MS/pc/movie.do", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> body = PlayCommandBody(c.text);
        const std::optional<PlayCommand> command = body ? ParsePlayCommand(*body) : std::nullopt;
        ASSERT_EQ(command.has_value(), c.command.has_value()) << c.text;
        if (!command)
            continue;
        EXPECT_EQ(command->MovieId, c.command->MovieId) << c.text;
        EXPECT_EQ(command->RatingClass, c.command->RatingClass) << c.text;
        EXPECT_EQ(command->PreviewFlag, c.command->PreviewFlag) << c.text;
        EXPECT_EQ(command->PreviewLength, c.command->PreviewLength) << c.text;
    }
}

TEST(PreviewMinutes, HalvesGoToTheEvenNeighbour)
{
    const std::pair<std::int64_t, int> cases[] = {{90000, 2},  {150000, 2}, {30000, 0},          {89999, 1},
                                                  {210000, 4}, {300000, 5}, {INT64_MAX, INT_MAX}};
    for (const auto& [ms, minutes] : cases)
        EXPECT_EQ(PreviewMinutesOf(ms), minutes) << ms;
}

TEST(ParseInteger, DecimalOrTheErrorText)
{
    EXPECT_EQ(ParseInteger(" 3000 "), 3000);
    EXPECT_EQ(ParseInteger("-5"), -5);
    for (const char* bad : {"", "abc", "12x", "0x10", "99999999999999999999"}) {
        try {
            ParseInteger(bad);
            ADD_FAILURE() << bad;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(e.what(), "'" + std::string(bad) + "' is not a valid integer value");
        }
    }
}

// The texts of the on-video messages the panel's form was given.
Strings MessageTexts(const test::FakeMediaControlView& view)
{
    Strings texts;
    for (const auto& message : view.messages)
        texts.push_back(message.second);
    return texts;
}

// The main window's movie area: which picture shows.
class Area : public MovieArea {
public:
    void HideMovieArea() override
    {
        if (shown != "loading")
            shown = "";
    }
    void ShowLoading() override { shown = "loading"; }
    bool VideoShown() const override { return shown == "video"; }
    void ShowVideo() override { shown = "video"; }
    void ShowTitle() override { shown = "title"; }

    std::string shown = "title";
};

std::string Field(const std::string& record, const std::string& key)
{
    for (const std::string& field : SplitFields(record, '|')) {
        if (field.rfind(key + "^", 0) == 0)
            return field.substr(key.size() + 1);
    }
    return "<none>";
}

std::string Keys(const std::string& record)
{
    std::string keys;
    for (const std::string& field : SplitFields(record, '|'))
        keys += (keys.empty() ? "" : ",") + field.substr(0, field.find('^'));
    return keys;
}

// The record of a service request, deciphered from its address.
std::string RecordOf(const std::string& url)
{
    std::string pdu;
    for (std::size_t at = url.find("&PDU=") + 5; at < url.size(); ++at) {
        if (url[at] != '%') {
            pdu += url[at];
            continue;
        }
        pdu += static_cast<char>(ReadInteger<int>(url.substr(at + 1, 2), IntegerSyntax().Base(16)).value());
        at += 2;
    }
    return DecipherText(kRequestKey, pdu);
}

// The client of the panel's seeks and of the session's worker (a client per exchange, For()):
// the real one, which lets the server die just before the first request whose address holds
// dieBefore, and keeps the longest wait. Requests come from both threads; the test reads the
// fields once the session's worker is idle (Settle).
class StepHttp final : public HttpClient {
public:
    explicit StepHttp(HttpLimits limits) : limits_(limits) {}
    std::string Get(const std::string& url) override { return Fetch(url, nullptr, -1ms); }
    // A client of the session's worker, made at `made` on the test's clock.
    std::unique_ptr<HttpClient> For(const std::atomic<bool>& abort, std::chrono::milliseconds made)
    {
        struct Bound final : HttpClient {
            Bound(StepHttp& s, const std::atomic<bool>& a, std::chrono::milliseconds m) : steps(s), abort(a), made(m) {}
            std::string Get(const std::string& url) override { return steps.Fetch(url, &abort, made); }
            StepHttp& steps;
            const std::atomic<bool>& abort;
            const std::chrono::milliseconds made;
        };
        return std::make_unique<Bound>(*this, abort, made);
    }

    std::string dieBefore;
    std::function<void()> die;
    // Gives the body of a request itself, without asking the server, when it returns one; made:
    // when the client was made (the exchange asked for), -1 ms for the seeks' client.
    std::function<std::optional<std::string>(const std::string& url, std::chrono::milliseconds made)> answer;
    std::chrono::steady_clock::duration longest{};
    // Every address asked for, in the order asked (the server logs its answers in the order it
    // gives them, which a delayed reply changes).
    Strings asked;

private:
    std::string Fetch(const std::string& url, const std::atomic<bool>* abort, std::chrono::milliseconds made)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        asked.push_back(url);
        if (!dieBefore.empty() && url.find(dieBefore) != std::string::npos) {
            dieBefore.clear();
            die();
        }
        if (answer) {
            if (std::optional<std::string> body = answer(url, made))
                return *body;
        }
        lock.unlock();
        const auto begin = std::chrono::steady_clock::now();
        std::string body = HttpGet(url, limits_, abort);
        lock.lock();
        longest = std::max(longest, std::chrono::steady_clock::now() - begin);
        return body;
    }

    const HttpLimits limits_;
    std::mutex mutex_;
};

class SessionTest : public ::testing::Test {
protected:
    SessionTest() : SessionTest(test::FakeClock().Now(), {}) {}
    // The clock's wall time and millisecond counter at the start; how long a start waits for
    // its exchange.
    SessionTest(std::chrono::system_clock::time_point wall, std::chrono::milliseconds counter,
                std::chrono::milliseconds startExchangeBound = kExchangeBound)
        : clock(wall, counter), exchangeBound(startExchangeBound)
    {
        dm.AppPath = folder.path().string() + "/";
        dm.ServerHost = "127.0.0.1";
        dm.PortSuffix = server.portSuffix();
        dm.PlayerOptions = {":network-caching=300", "sub-filter=logo"};
        panel.SetView(&view);
        session.KeepViewingRecord(folder.Path(kViewingRecordName));
        channel.Listen(menu);
        channel.Listen(newMedia);
    }

    // A click on a title of a menu page.
    void Click(const std::string& id, const std::string& rating = "G", const std::string& preview = "N",
               const std::string& limit = "", WebBrowser* page = nullptr)
    {
        emit(page ? page : &menu)
            ->events.StatusTextChange("TAVIRA_VIDEO=CONTENT_IDX=" + id + "|GRADE=" + rating + "|PREVIEW=" + preview +
                                      "|PREVIEW_LIMIT=" + limit);
        QCoreApplication::sendPostedEvents();
        Settle();
    }
    // Waits until the session's worker has sent what it was given, then lets the results come
    // back: the reports the tests look at are sent by then.
    void Settle()
    {
        WaitForWorker();
        QCoreApplication::sendPostedEvents();
    }
    void WaitForWorker() { ASSERT_TRUE(session.WaitForExchanges(10s)); }
    // The service commands the server received, in order; a play-status report with its ST_PLAY.
    Strings Sent()
    {
        WaitForWorker();
        Strings sent;
        for (const auto& entry : server.server().Log().Entries()) {
            if (entry.command.rfind("IF-SCS-", 0) == 0)
                sent.push_back(entry.command + (entry.command == "IF-SCS-15" ? " " + Field(*entry.record, "ST_PLAY") : ""));
        }
        return sent;
    }
    // Sent(), in the order the player asked.
    Strings Asked()
    {
        WaitForWorker();
        Strings sent;
        for (const std::string& url : http.asked) {
            const std::size_t at = url.find("CMD=IF-SCS-");
            if (at == std::string::npos)
                continue;
            const std::string command = url.substr(at + 4, url.find('&', at) - at - 4);
            sent.push_back(command + (command == "IF-SCS-15" ? " " + Field(RecordOf(url), "ST_PLAY") : ""));
        }
        return sent;
    }
    Strings Records(const std::string& command)
    {
        WaitForWorker();
        Strings records;
        for (const auto& entry : server.server().Log().Entries()) {
            if (entry.command == command)
                records.push_back(entry.record.value_or(""));
        }
        return records;
    }
    void Fault(const std::string& name, const std::map<std::string, std::string>& settings)
    {
        server.server().SetFault(devserver::MakeFault(name, settings));
    }
    void ClearLog()
    {
        WaitForWorker();
        server.server().Log().Clear();
        http.asked.clear();
    }
    int Playing() const { return vlc.CurrentItem(); }

    test::SampleVodServer server;
    test::TempFolder folder;
    TDM dm;
    test::FakeClock clock;
    test::FakeMediaPlayer vlc;
    test::FakeWebBrowser loading, menu, newMedia;
    // Short limits keep the tests of a silent server short; the session relies on them alone.
    static constexpr HttpLimits kLimits{500ms, 1500ms};
    StepHttp http{kLimits};
    test::FakeMediaControlView view;
    PlaybackState playback{dm};
    MediaControl panel{dm, playback, vlc, clock, http};
    Area area;
    // A status tick's reports are sent before the clock moves on, unless a test watches the
    // window's event loop while they are under way.
    bool settleTicks = true;
    std::unique_ptr<ClockTimer> statusTimer = clock.NewTimer(3000ms, [this] {
        session.StatusTimerTimer();
        if (settleTicks)
            Settle();
    });
    const std::chrono::milliseconds exchangeBound;

    // The payment dialog: on a purchase the page records the order, as its pay() does.
    bool buy = true;
    std::function<void()> duringPurchase, duringAgeDialog;
    Strings purchases, warnings, notes, logoChanges;
    MovieSession session{
        dm,
        playback,
        {vlc, panel, loading, area, *statusTimer},
        clock,
        SessionLink{[this](const std::atomic<bool>& abort) { return http.For(abort, clock.Elapsed()); }, exchangeBound},
        SessionSeams{[this](const std::string& url) {
                         purchases.push_back(url);
                         if (duringPurchase)
                             duringPurchase();
                         if (!buy)
                             return -1;
                         const std::string info = "MVK_PURCHASE_INFO.PHP";
                         std::string order = url;
                         order.replace(order.find(info), info.size(), "MVK_PURCHASE_ORDER.PHP");
                         // A page that cannot place the order leaves the guest nothing but Close.
                         return http.Get(order).empty() ? -1 : 0;
                     },
                     [this](bool variant) { logoChanges.push_back(variant ? "Y" : "other"); },
                     [this](const std::string& text) { warnings.push_back(text); }}};

    std::optional<std::string> residentNumber;
    int ageDialogs = 0;
    CommandChannel channel{dm, session, panel,
                           ChannelSeams{[this] {
                                            ++ageDialogs;
                                            if (duringAgeDialog)
                                                duringAgeDialog();
                                            return residentNumber;
                                        },
                                        [this](const std::string& text) { notes.push_back(text); },
                                        [this](const std::string& text) { warnings.push_back(text); }}};
};

TEST_F(SessionTest, FreeMoviesPlayWithoutPurchase)
{
    for (const char* id : {"M1002", "M2002"}) {
        vlc.ClearItems();
        ClearLog();
        Click(id);
        EXPECT_EQ(Sent(), (Strings{"IF-SCS-23", "IF-SCS-14", "IF-SCS-15 20"})) << id;
        EXPECT_TRUE(purchases.empty()) << id;
        ASSERT_EQ(vlc.items.size(), 1u) << id;
        EXPECT_NE(vlc.items[0].uri.find("/media/movie.ts?ID_MOVIE=" + std::string(id)), std::string::npos);
        EXPECT_EQ(Playing(), vlc.items[0].id);
    }
    const std::string record = Records("IF-SCS-23").back();
    EXPECT_EQ(record, "TP_VIEW^20|NO_ROOM^100|ID_MAC^" + GetMacText() + "|NO_HDD_SERIAL^" + GetDiskSerialText("/") +
                          "|ID_EQUIP^1|ID_MOVIE^M2002");
    EXPECT_EQ(Records("IF-SCS-14").back(), record);
    const std::string report = Records("IF-SCS-15").back();
    EXPECT_EQ(Keys(report), "TP_VIEW,NO_ROOM,ID_MOVIE,ID_SERIESE,DT_PLAY_START,DT_PLAY_END,ST_PLAY,TM_POSITION,ID_EQUIP,"
                            "ID_MAC,NO_HDD_SERIAL");
    EXPECT_EQ(Field(report, "ID_MOVIE"), "M2002");
    EXPECT_EQ(Field(report, "DT_PLAY_START"), LocalTimeStamp(clock.Now()));
    EXPECT_EQ(Field(report, "DT_PLAY_END"), "");
    EXPECT_EQ(Field(report, "TM_POSITION"), "0");

    EXPECT_EQ(vlc.items[0].options, dm.PlayerOptions) << "no logo list written: the player options alone";
    EXPECT_EQ(playback.LastMovieUrl, vlc.items[0].uri);
    EXPECT_EQ(playback.LastMovieOptions, vlc.items[0].options);
    EXPECT_EQ(loading.scripts.back(), "showHide(\"loading1\");");
    EXPECT_EQ(logoChanges, (Strings{"other", "other"}));
    EXPECT_EQ(area.shown, "loading") << "the video shows when the status timer sees it playing";
    EXPECT_TRUE(statusTimer->Active());
    EXPECT_FALSE(session.PlayListTimer().Active());
    EXPECT_FALSE(session.DemoTimer().Active());
    EXPECT_TRUE(panel.MovieActive);
    EXPECT_TRUE(panel.SeekEnabled());
    EXPECT_FALSE(panel.NavigationLocked);
    EXPECT_FALSE(panel.Busy);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(SessionTest, CommandIsCarriedOutAfterTheBrowsersEvent)
{
    emit menu.events.StatusTextChange("TAVIRA_VIDEO=CONTENT_IDX=M1002");
    EXPECT_TRUE(Sent().empty()) << "a dialog run inside the browser's event stalls the browser engine";
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Sent(), (Strings{"IF-SCS-23", "IF-SCS-14", "IF-SCS-15 20"}));
}

// The benchmark script reads these two lines.
TEST_F(SessionTest, TracesTheCommandAndTheMoviesFirstPicture)
{
    testing::internal::CaptureStderr();
    Click("M1001");
    clock.Advance(1234ms);
    emit vlc.events.VideoShown(vlc.items.at(0).id); // the advertisement's
    emit vlc.events.VideoShown(vlc.items.at(1).id);
    emit vlc.events.VideoShown(vlc.items.at(1).id);
    const std::string trace = testing::internal::GetCapturedStderr();
    EXPECT_NE(trace.find("play command M1001\n"), std::string::npos) << trace;
    const std::string picture = "movie picture M1001 1234 ms after the play command\n";
    ASSERT_NE(trace.find(picture), std::string::npos) << trace;
    EXPECT_EQ(trace.find(picture), trace.rfind(picture)) << "once per start";
}

TEST_F(SessionTest, PaidMovieIsBoughtBeforeItPlays)
{
    for (const bool bought : {false, true}) {
        ClearLog();
        buy = bought;
        Click("M2001");
        ASSERT_EQ(purchases.size(), bought ? 2u : 1u);
        EXPECT_EQ(purchases.back(),
                  "http://127.0.0.1" + server.portSuffix() +
                      "/service/purchase/MVK_PURCHASE_INFO.PHP?NO_ROOM=100&CONTENT_ID=M2001&ID_MAC=" + GetMacText());
        const Strings sent = bought ? Strings{"IF-SCS-23", "IF-SCS-14", "IF-SCS-15 20", "IF-SCS-15 20"} : Strings{"IF-SCS-23"};
        EXPECT_EQ(Sent(), sent);
        EXPECT_EQ(vlc.items.size(), bought ? 2u : 0u) << "advertisement and movie";
        EXPECT_TRUE(warnings.empty());
    }
}

// The advertisement's report names the movie it comes with, after start-up and after another
// movie alike: a server that counts viewings must not count one of the previous movie again.
TEST_F(SessionTest, AdvertisementThenMovie)
{
    for (const bool afterAnother : {false, true}) {
        SCOPED_TRACE(afterAnother ? "after another movie" : "first movie");
        if (afterAnother) {
            vlc.ClearItems();
            Click("M1002");
            vlc.FinishCurrent();
            clock.Advance(3s);
            ASSERT_EQ(Sent().back(), "IF-SCS-15 30");
            ClearLog();
        }
        Click("M1001");
        const Strings reports = Records("IF-SCS-15");
        ASSERT_EQ(reports.size(), 2u);
        for (const std::string& report : reports)
            EXPECT_EQ(Field(report, "ID_MOVIE"), "M1001");
    }
    ASSERT_EQ(vlc.items.size(), 2u);
    const int ad = vlc.items[0].id, movie = vlc.items[1].id;
    EXPECT_NE(vlc.items[0].uri.find("/media/ad.ts"), std::string::npos);
    EXPECT_EQ(Playing(), ad);
    EXPECT_FALSE(panel.MovieActive);
    EXPECT_FALSE(panel.SeekEnabled());
    EXPECT_TRUE(session.PlayListTimer().Active());

    // The watch resumes an advertisement that was paused.
    vlc.TogglePause();
    clock.Advance(500ms);
    EXPECT_EQ(vlc.state, kInputPlaying);
    clock.Advance(2000ms);
    EXPECT_FALSE(panel.MovieActive) << "still the advertisement";

    // The media layer goes from the advertisement to the movie between two ticks; the input
    // state reads "playing" at both.
    vlc.FinishCurrent();
    clock.Advance(500ms);
    EXPECT_EQ(session.PlayList().size(), 1u);
    EXPECT_EQ(session.PlayList()[0].ItemId, movie);
    EXPECT_TRUE(panel.MovieActive);
    EXPECT_TRUE(panel.SeekEnabled());
    EXPECT_TRUE(view.showsPause);
    EXPECT_FALSE(session.PlayListTimer().Active());
}

TEST_F(SessionTest, MovieStartHeardFromTheMediaLayerAtOnce)
{
    Click("Y3002", "Y");
    ASSERT_EQ(vlc.items.size(), 2u);
    EXPECT_EQ(loading.scripts.back(), "showHide(\"loading2\");");
    EXPECT_EQ(logoChanges.back(), "Y");
    emit vlc.events.ItemPlaying(vlc.items[0].id);
    EXPECT_FALSE(panel.MovieActive) << "the advertisement playing is no movie";
    vlc.FinishCurrent();
    emit vlc.events.ItemPlaying(vlc.items[1].id);
    EXPECT_TRUE(panel.MovieActive);
    EXPECT_TRUE(panel.SeekEnabled());
    EXPECT_FALSE(session.PlayListTimer().Active());
}

TEST_F(SessionTest, PreviewCountsDownAndStopsAtItsMinute)
{
    Click("P4001", "G", "Y", "120000");
    EXPECT_EQ(Sent(), (Strings{"IF-SCS-14", "IF-SCS-15 20"})) << "no paid check for a preview";
    EXPECT_EQ(session.PreviewMinutes(), 2);
    EXPECT_TRUE(panel.NavigationLocked);
    EXPECT_FALSE(panel.SeekEnabled());
    ASSERT_TRUE(session.DemoTimer().Active());

    panel.SetPlayTime("00:01:59");
    clock.Advance(5s);
    EXPECT_TRUE(view.messages.empty());
    panel.SetPlayTime("00:02:00");
    clock.Advance(10s);
    Strings countdown;
    for (int n = 10; n >= 1; --n)
        countdown.push_back("[" + std::string(n < 10 ? "0" : "") + std::to_string(n) + "초 후 자동 종료 됩니다.]");
    EXPECT_EQ(MessageTexts(view), countdown);
    EXPECT_EQ(vlc.state, kInputPlaying);
    clock.Advance(1s);
    EXPECT_EQ(vlc.state, kInputNone) << "stopped a second after the last message";
    EXPECT_FALSE(session.DemoTimer().Active());

    // The status timer ends the session.
    clock.Advance(3s);
    EXPECT_EQ(Sent().back(), "IF-SCS-15 30");
    EXPECT_EQ(area.shown, "title");
}

// The old movie plays on through the paid check and a purchase (which the guest may cancel); it
// is reported ended before the new one is authorised.
TEST_F(SessionTest, NewMovieWhileOnePlaysReportsTheEndFirst)
{
    Click("M1002");
    clock.Advance(3s);
    EXPECT_EQ(area.shown, "video");
    panel.SetPlayTime("00:00:02");
    ClearLog();
    Click("M1001");
    EXPECT_EQ(Sent(), (Strings{"IF-SCS-23", "IF-SCS-15 30", "IF-SCS-14", "IF-SCS-15 20", "IF-SCS-15 20"}));
    const std::string end = Records("IF-SCS-15").front();
    EXPECT_EQ(Field(end, "ID_MOVIE"), "M1002");
    EXPECT_EQ(Field(end, "TM_POSITION"), "2000");
    EXPECT_EQ(Field(end, "DT_PLAY_END"), LocalTimeStamp(clock.Now()));
    EXPECT_EQ(vlc.items.size(), 2u) << "the old movie's item is gone";
    EXPECT_EQ(session.CurrentMovieId(), "M1001");
    EXPECT_FALSE(panel.Busy);
}

// A movie that plays on while a command's dialog is open (the age check, the payment) is
// reported as ever and its end is seen: the server hears "30" and the title picture comes back.
// The command then starts its movie in a session with nothing left running.
TEST_F(SessionTest, MovieEndsWhileADialogIsOpen)
{
    const struct {
        const char* dialog;
        const char* id;
        const char* rating;
        Strings sent;
    } cases[] = {
        {"age", "Y3002", "Y", {"IF-SCS-15 20", "IF-SCS-15 30", "IF-SCS-23", "IF-SCS-14", "IF-SCS-15 20", "IF-SCS-15 20"}},
        {"payment", "M2001", "G", {"IF-SCS-23", "IF-SCS-15 20", "IF-SCS-15 30", "IF-SCS-14", "IF-SCS-15 20", "IF-SCS-15 20"}},
    };
    dm.IdentifyEnabled = true;
    residentNumber = "9001011234568";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        Click("M1002");
        clock.Advance(12s);
        ASSERT_EQ(area.shown, "video");
        ClearLog();
        std::string shownAtTheEnd;
        (std::string(c.dialog) == "age" ? duringAgeDialog : duringPurchase) = [&] {
            clock.Advance(21s); // the periodic report, 30 s into the movie
            vlc.FinishCurrent();
            clock.Advance(4s); // input none twice, a second apart
            shownAtTheEnd = area.shown;
        };
        Click(c.id, c.rating);
        duringAgeDialog = duringPurchase = nullptr;
        EXPECT_EQ(shownAtTheEnd, "title");
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_EQ(Field(Records("IF-SCS-15").at(1), "ID_MOVIE"), "M1002");
        EXPECT_TRUE(vlc.IsPlaying());
        EXPECT_EQ(vlc.items.size(), 2u) << "the new movie's advertisement and movie";
        EXPECT_TRUE(statusTimer->Active());
        EXPECT_FALSE(session.Held());
        EXPECT_FALSE(panel.Busy);
    }
}

// The longest time the event loop went without running a 50 ms timer while run() worked.
std::chrono::steady_clock::duration LongestGap(const std::function<void()>& run)
{
    std::chrono::steady_clock::duration longest{};
    auto last = std::chrono::steady_clock::now();
    const auto beat = [&] {
        const auto now = std::chrono::steady_clock::now();
        longest = std::max(longest, now - last);
        last = now;
    };
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, beat);
    timer.start(50);
    run();
    beat();
    return longest;
}

// The reports and the start's exchanges go out from the session's worker: with the server
// frozen for the reports (each answered only after the client has given up), the window's
// event loop runs on, and everything goes out in order.
TEST_F(SessionTest, FrozenServerNeverHoldsTheWindow)
{
    Click("M1002");
    clock.Advance(3s);
    ClearLog();
    settleTicks = false;
    Fault("delay", {{"ms", "4000"}, {"match", "IF-SCS-15"}});
    const auto gap = LongestGap([&] {
        clock.Advance(27s); // the periodic report
        // A new movie over the running one: its paid check waits behind that report, its
        // authorisation behind the old movie's end.
        emit menu.events.StatusTextChange("TAVIRA_VIDEO=CONTENT_IDX=M1001");
        EXPECT_TRUE(test::SpinUntil([&] { return vlc.items.size() == 2 && session.PendingExchanges() == 0; }, 20s));
        vlc.FinishCurrent();
        vlc.FinishCurrent();
        clock.Advance(3s); // the end
        EXPECT_TRUE(test::SpinUntil([&] { return session.PendingExchanges() == 0; }, 20s));
    });
    EXPECT_LT(gap, 500ms) << std::chrono::duration_cast<std::chrono::milliseconds>(gap).count() << " ms";
    EXPECT_EQ(Asked(), (Strings{"IF-SCS-15 20", "IF-SCS-23", "IF-SCS-15 30", "IF-SCS-14", "IF-SCS-15 20", "IF-SCS-15 20",
                                "IF-SCS-15 30"}));
    EXPECT_EQ(area.shown, "title");
    EXPECT_TRUE(warnings.empty());
    EXPECT_TRUE(view.messages.empty()) << "a report without a reply is no failed report";
}

// A start waits for its paid check or its authorisation no longer than its bound, counted from
// its asking and the reports ahead of it included; then the guest sees that step's message, an
// exchange that has not gone out is dropped, and the window answers all along.
class BoundedStartTest : public SessionTest {
protected:
    BoundedStartTest() : SessionTest(test::FakeClock().Now(), {}, 1000ms) {}
};

TEST_F(BoundedStartTest, GivesUpWithTheStepsMessage)
{
    const struct {
        const char* frozen; // the command the server answers only after the client's limit
        Strings warnings;
        Strings sent;
        const char* trace;
    } cases[] = {
        {"IF-SCS-23",
         {"유료 영화 인증을 실패 했습니다. 관리자에게 문의하세요.[MSG:]"},
         {"IF-SCS-23"},
         "IF-SCS-23: no answer within 1000 ms"},
        // Behind the old movie's end, which the server holds past the bound: never sent.
        {"IF-SCS-15",
         {"상영인증을 실패 했습니다. 관리자에게 문의하세요.[MSG:]"},
         {"IF-SCS-23", "IF-SCS-15 30"},
         "IF-SCS-14: no answer within 1000 ms"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frozen);
        Click("M1002");
        clock.Advance(3s);
        ClearLog();
        warnings.clear();
        settleTicks = false;
        Fault("delay", {{"ms", "3000"}, {"match", c.frozen}});
        testing::internal::CaptureStderr();
        const auto gap = LongestGap([&] {
            emit menu.events.StatusTextChange("TAVIRA_VIDEO=CONTENT_IDX=M1001");
            EXPECT_TRUE(test::SpinUntil([&] { return !warnings.empty(); }));
        });
        const std::string trace = testing::internal::GetCapturedStderr();
        EXPECT_NE(trace.find(c.trace), std::string::npos) << trace;
        EXPECT_LT(gap, 500ms) << std::chrono::duration_cast<std::chrono::milliseconds>(gap).count() << " ms";
        EXPECT_EQ(warnings, c.warnings);
        EXPECT_EQ(Asked(), c.sent);
        EXPECT_FALSE(session.Held());
        EXPECT_FALSE(panel.Busy);

        server.server().ClearFaults();
        settleTicks = true;
        warnings.clear();
        Click("M1002");
        EXPECT_TRUE(vlc.IsPlaying());
        EXPECT_TRUE(warnings.empty());
    }
}

TEST_F(SessionTest, PlaybackEndsOnlyWhenTheInputStaysNone)
{
    Click("M1002");
    ClearLog();
    // Periodic reports: the 10th playing tick, then every 11th.
    clock.Advance(30s);
    EXPECT_EQ(Sent(), (Strings{"IF-SCS-15 20"}));
    clock.Advance(30s);
    EXPECT_EQ(Sent().size(), 1u);
    clock.Advance(3s);
    EXPECT_EQ(Sent().size(), 2u);

    // Paused is no end; neither is a moment without input between two items: the next item
    // plays half-way through the status tick's one-second wait.
    vlc.TogglePause();
    clock.Advance(9s);
    vlc.TogglePause();
    std::unique_ptr<ClockTimer> nextItem = clock.NewTimer(500ms, [&] {
        nextItem->Stop();
        vlc.state = kInputPlaying;
    });
    vlc.state = kInputNone;
    clock.Advance(2500ms);
    nextItem->Start();
    clock.Advance(500ms);
    EXPECT_EQ(vlc.state, kInputPlaying);
    EXPECT_TRUE(statusTimer->Active());
    EXPECT_EQ(vlc.ItemCount(), 1);

    vlc.FinishCurrent();
    const int waits = clock.waits;
    clock.Advance(3s);
    EXPECT_EQ(clock.waits, waits + 1);
    EXPECT_EQ(Sent().back(), "IF-SCS-15 30");
    EXPECT_EQ(area.shown, "title");
    EXPECT_EQ(vlc.ItemCount(), 0);
    EXPECT_FALSE(statusTimer->Active());
    EXPECT_FALSE(view.showsPause);
}

TEST_F(SessionTest, FailuresTellTheGuestAndLeaveTheSessionFree)
{
    const std::string paid = "유료 영화 인증을 실패 했습니다. 관리자에게 문의하세요.[MSG:";
    const std::string auth = "상영인증을 실패 했습니다. 관리자에게 문의하세요.";
    const struct {
        const char* fault;
        const char* match;
        Strings warnings; // "*": any one warning (the parser's message)
        bool plays;
        Strings messages;
    } cases[] = {
        {"broken-base64", "IF-SCS-23", {paid + "]"}, false, {}},
        {"no-success", "IF-SCS-23", {}, false, {}},
        {"http-error", "IF-SCS-14", {auth + "[MSG:]"}, false, {}},
        {"no-success", "IF-SCS-14", {auth + "[ZUVU:E900]"}, false, {}},
        {"broken-xml", "IF-SCS-14", {"*"}, false, {}},
        // The report of the old movie's end fails too.
        {"no-success", "IF-SCS-15", {}, true, Strings(2, "[상영상태 저장 정보 저장에 실패 했습니다. [E900]]")},
        {"http-error", "IF-SCS-15", {}, true, {}},
    };
    // From the second case on a movie plays when the command comes: a failed start must not
    // leave the panel Busy.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fault) + " " + c.match);
        warnings.clear();
        view.messages.clear();
        const int firstNew = vlc.nextId;
        Fault(c.fault, {{"match", c.match}});
        Click("M1002");
        if (!c.warnings.empty() && c.warnings[0] == "*") {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_EQ(warnings[0].find(auth), std::string::npos) << warnings[0];
        } else {
            EXPECT_EQ(warnings, c.warnings);
        }
        EXPECT_EQ(vlc.IsPlaying() && Playing() >= firstNew, c.plays);
        EXPECT_EQ(MessageTexts(view), c.messages);
        EXPECT_FALSE(session.Held());
        EXPECT_FALSE(panel.Busy);

        server.server().ClearFaults();
        Click("M1002");
        EXPECT_TRUE(vlc.IsPlaying()) << "the next command plays";
    }
}

TEST_F(SessionTest, ABadPreviewLengthStopsNothing)
{
    Click("M1002");
    const int movie = Playing();
    ClearLog();
    Click("P4001", "G", "Y", "2min");
    EXPECT_EQ(warnings, (Strings{"'2min' is not a valid integer value"}));
    EXPECT_EQ(Playing(), movie);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(SessionTest, AgeCheckAndFlagsDecideTheSteps)
{
    const struct {
        const char* id;
        const char* rating;
        const char* flag;
        bool identify;
        std::optional<std::string> number;
        int dialogs;
        Strings notes;
        Strings sent; // service commands
        bool locked;
    } cases[] = {
        {"Y3002", "Y", "N", true, std::nullopt, 1, {}, {}, false},
        {"Y3002", "Y", "N", true, "9001011234567", 1, {"인증 실패하였습니다."}, {}, false},
        {"Y3002", "Y", "N", true, "900101123456", 1, {"인증 실패하였습니다."}, {}, false},
        {"Y3002", "Y", "N", true, "9001011234568", 1, {}, {"IF-SCS-23", "IF-SCS-14", "IF-SCS-15 20", "IF-SCS-15 20"}, false},
        {"X3001", "X", "N", false, std::nullopt, 0, {}, {"IF-SCS-23", "IF-SCS-14", "IF-SCS-15 20"}, false},
        {"M1002", "x", "N", true, std::nullopt, 0, {}, {"IF-SCS-23", "IF-SCS-14", "IF-SCS-15 20"}, false},
        // Neither the paid check nor a preview limit; Back, Next, Slow and Fast locked.
        {"F5001", "G", "F", true, std::nullopt, 0, {}, {"IF-SCS-14", "IF-SCS-15 20"}, true},
        {"M1002", "G", "y", true, std::nullopt, 0, {}, {"IF-SCS-14", "IF-SCS-15 20"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.rating + " " + c.flag + " " + c.number.value_or("cancel"));
        vlc.ClearItems();
        ClearLog();
        ageDialogs = 0;
        notes.clear();
        dm.IdentifyEnabled = c.identify;
        residentNumber = c.number;
        Click(c.id, c.rating, c.flag, "", &newMedia);
        EXPECT_EQ(ageDialogs, c.dialogs);
        EXPECT_EQ(notes, c.notes);
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_EQ(vlc.IsPlaying(), !c.sent.empty());
        if (!c.sent.empty()) {
            EXPECT_EQ(panel.NavigationLocked, c.locked);
            EXPECT_FALSE(session.DemoTimer().Active());
        }
    }
    EXPECT_TRUE(warnings.empty());
}

// A command that comes while another is carried out (the payment dialog and the start's waits
// let events run) waits for it; a later one replaces it.
TEST_F(SessionTest, SecondCommandWaitsForTheStartUnderWay)
{
    duringPurchase = [this] {
        Click("M1002");
        Click("M1001");
        EXPECT_TRUE(vlc.items.empty()) << "nothing starts inside the purchase";
    };
    Click("M2001");
    duringPurchase = nullptr;
    EXPECT_EQ(Sent(), (Strings{"IF-SCS-23", "IF-SCS-14", "IF-SCS-15 20", "IF-SCS-15 20",                    // M2001
                               "IF-SCS-23", "IF-SCS-15 30", "IF-SCS-14", "IF-SCS-15 20", "IF-SCS-15 20"})); // M1001
    const Strings checked = Records("IF-SCS-23");
    EXPECT_EQ(Field(checked[1], "ID_MOVIE"), "M1001") << "the last choice wins";
    ASSERT_EQ(vlc.items.size(), 2u);
    EXPECT_NE(vlc.items[1].uri.find("ID_MOVIE=M1001"), std::string::npos);
    EXPECT_EQ(session.PlayList().size(), 2u);
    EXPECT_EQ(session.CurrentMovieId(), "M1001");
    EXPECT_FALSE(session.Held());
}

TEST_F(SessionTest, CommandDuringTheEndCheckRunsAfterTheEnd)
{
    Click("M1002");
    vlc.FinishCurrent();
    ClearLog();
    std::unique_ptr<ClockTimer> click = clock.NewTimer(500ms, [&] {
        click->Stop();
        Click("M1001");
    });
    clock.Advance(2500ms);
    click->Start();
    clock.Advance(500ms); // the status tick's wait hears the click
    EXPECT_EQ(Sent(), (Strings{"IF-SCS-15 30", "IF-SCS-23", "IF-SCS-14", "IF-SCS-15 20", "IF-SCS-15 20"}));
    EXPECT_EQ(Field(Records("IF-SCS-15")[0], "ID_MOVIE"), "M1002");
    EXPECT_EQ(vlc.items.size(), 2u);
    EXPECT_TRUE(vlc.IsPlaying());
    EXPECT_TRUE(statusTimer->Active());
}

// A server that stops answering costs one client time-out per exchange, never more, and the
// next command after it is back plays normally.
TEST_F(SessionTest, ServerGoneThenBack)
{
    const struct {
        const char* match;
        Strings warnings;
    } cases[] = {
        {"IF-SCS-23", {"유료 영화 인증을 실패 했습니다. 관리자에게 문의하세요.[MSG:]"}},
        {"IF-SCS-14", {"상영인증을 실패 했습니다. 관리자에게 문의하세요.[MSG:]"}},
        {"IF-SCS-15", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.match);
        warnings.clear();
        vlc.ClearItems();
        Fault("delay", {{"ms", "3000"}, {"match", c.match}, {"count", "1"}});
        const auto begin = std::chrono::steady_clock::now();
        Click("M1002");
        EXPECT_LT(std::chrono::steady_clock::now() - begin, 2500ms);
        EXPECT_EQ(warnings, c.warnings);
        EXPECT_EQ(vlc.IsPlaying(), c.warnings.empty());

        server.server().ClearFaults();
        Click("M1002");
        EXPECT_TRUE(vlc.IsPlaying());
        EXPECT_EQ(warnings, c.warnings);
    }
}

// The server dies at one step of a session, killed (its port refuses) or silent (its port never
// accepts): no request waits longer than the client's limit, the guest sees that step's message
// (or nothing, where the step fails quietly), nothing is left held or busy, and once the server
// is back on its port the next click plays.
TEST_F(SessionTest, ServerDeadAtEachStepThenBack)
{
    const std::string paid = "유료 영화 인증을 실패 했습니다. 관리자에게 문의하세요.[MSG:]";
    const std::string auth = "상영인증을 실패 했습니다. 관리자에게 문의하세요.[MSG:]";
    const auto play = [this] {
        Click("M1002");    // a movie without an advertisement
        clock.Advance(3s); // the video shows
    };
    const struct {
        const char* step;
        std::function<void()> before; // with the server alive
        const char* dieBefore;        // the request it dies before; "" for at once
        std::function<void()> action;
        Strings warnings;
        bool plays;       // a movie plays afterwards
        const char* area; // the picture the movie area shows afterwards
    } cases[] = {
        {"paid check", nullptr, "IF-SCS-23", [&] { Click("M1002"); }, {paid}, false, "title"},
        {"purchase page", nullptr, "MVK_PURCHASE_ORDER", [&] { Click("M2001"); }, {}, false, "title"},
        // The loading picture stays until the next command.
        {"authorisation", nullptr, "IF-SCS-14", [&] { Click("M2001"); }, {auth}, false, "loading"},
        {"first playing report", nullptr, "IF-SCS-15", [&] { Click("M1002"); }, {}, true, "loading"},
        // The old movie's end report fails, then the new one's authorisation.
        {"new movie over a playing one", [&] { play(); }, "IF-SCS-15", [&] { Click("M1001"); }, {auth}, false, "loading"},
        // The periodic report (about 30 s in) and the panel's position polls after it.
        {"periodic report and position polls",
         [&] { play(); },
         "IF-SCS-15",
         [&] {
             for (int tick = 0; tick < 40 && !http.dieBefore.empty(); ++tick)
                 clock.Advance(1s);
             clock.Advance(2s);
         },
         {},
         true,
         "video"},
        {"seek", [&] { play(); }, "IF-VLC-07", [&] { panel.Jump(MediaControl::JumpDirection::Forward); }, {}, true, "video"},
        {"end of playback",
         [&] { play(); },
         "",
         [&] {
             vlc.FinishCurrent();
             clock.Advance(3s);
         },
         {},
         false,
         "title"},
    };
    const std::pair<const char*, std::function<void()>> deaths[] = {{"killed", [this] { server.Kill(); }},
                                                                    {"silent", [this] { server.Silence(); }}};
    for (const auto& [how, death] : deaths) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.step) + ", server " + how);
            vlc.ClearItems();
            area.shown = "title";
            if (c.before)
                c.before();
            warnings.clear();
            view.messages.clear();
            http.longest = {};
            http.die = death;
            http.dieBefore = c.dieBefore;
            if (http.dieBefore.empty())
                death();
            c.action();
            EXPECT_TRUE(http.dieBefore.empty()) << "the step made no such request";
            EXPECT_LT(http.longest, kLimits.total + 500ms);
            EXPECT_EQ(warnings, c.warnings);
            EXPECT_TRUE(view.messages.empty()) << "a report without a reply is no failed report";
            EXPECT_EQ(vlc.IsPlaying(), c.plays);
            EXPECT_EQ(area.shown, c.area);
            EXPECT_FALSE(session.Held());
            EXPECT_FALSE(panel.Busy);

            server.Revive();
            warnings.clear();
            Click("M1002");
            EXPECT_TRUE(vlc.IsPlaying());
            const Strings sent = c.plays ? Strings{"IF-SCS-23", "IF-SCS-15 30", "IF-SCS-14", "IF-SCS-15 20"}
                                         : Strings{"IF-SCS-23", "IF-SCS-14", "IF-SCS-15 20"};
            EXPECT_EQ(Sent(), sent);
            EXPECT_TRUE(warnings.empty());
        }
    }
}

// The Stop button's report is the panel worker's: with the server gone the click returns at once
// and the report gives up within the worker's own client limits.
TEST_F(SessionTest, StopWithTheServerDeadDoesNotWait)
{
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silent" : "killed");
        Click("M1002");
        silent ? server.Silence() : server.Kill();
        const auto begin = std::chrono::steady_clock::now();
        panel.Stop();
        EXPECT_LT(std::chrono::steady_clock::now() - begin, 500ms);
        EXPECT_EQ(vlc.state, kInputNone);
        const auto limit = begin + HttpLimits{}.connect + 1s;
        while (panel.PendingReports() > 0 && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(10ms);
        EXPECT_EQ(panel.PendingReports(), 0u);
        server.Revive();
        Click("M1002");
        EXPECT_TRUE(vlc.IsPlaying());
    }
}

TEST_F(SessionTest, PreviewWithAnAdvertisementNeverGetsSeek)
{
    Click("M1001", "G", "Y", "60000");
    vlc.FinishCurrent();
    clock.Advance(500ms);
    EXPECT_TRUE(panel.MovieActive);
    EXPECT_FALSE(panel.SeekEnabled());
}

TEST_F(SessionTest, WindowCloseEndsTheWatchTheCountdownAndThePlayList)
{
    Click("M1001", "G", "Y", "60000");
    ASSERT_TRUE(session.PlayListTimer().Active());
    ASSERT_TRUE(session.DemoTimer().Active());
    vlc.FinishCurrent();
    clock.Advance(3000ms);
    ASSERT_EQ(area.shown, "video");
    session.FormClose();
    EXPECT_FALSE(session.PlayListTimer().Active());
    EXPECT_FALSE(session.DemoTimer().Active());
    EXPECT_TRUE(session.PlayList().empty());
    EXPECT_EQ(area.shown, "title") << "the window comes back without the stopped movie's picture";
    EXPECT_FALSE(view.showsPause);
    EXPECT_EQ(panel.PlayTimeText(), "00:00:00");
}

// The record file follows the reports: a movie's start, each playing report's position, the
// next movie's start after the old one's end, and nothing once playback has ended.
TEST_F(SessionTest, ViewingRecordFollowsTheReports)
{
    const auto recorded = [this]() -> std::optional<Viewing> {
        if (folder.Names().count(kViewingRecordName) == 0)
            return std::nullopt;
        std::string problem;
        std::optional<Viewing> viewing = ParseViewing(folder.Get(kViewingRecordName), problem);
        EXPECT_TRUE(viewing) << problem;
        return viewing;
    };
    const auto last = [this](const char* key) { return Field(Records("IF-SCS-15").back(), key); };

    Click("M1002");
    ASSERT_TRUE(recorded());
    EXPECT_EQ(FormatViewing(*recorded()),
              FormatViewing({"M1002", last("DT_PLAY_START"), 0, "100", "1", GetMacText(), GetDiskSerialText("/")}));
    const std::string start = recorded()->playStart;
    clock.Advance(3s);
    panel.SetPlayTime("00:00:02");
    clock.Advance(27s);
    ASSERT_EQ(Sent().back(), "IF-SCS-15 20");
    EXPECT_EQ(std::to_string(recorded()->position), last("TM_POSITION"));
    EXPECT_GT(recorded()->position, 0);
    EXPECT_EQ(recorded()->playStart, start);

    Click("M1001"); // with an advertisement
    EXPECT_EQ(recorded()->movieId, "M1001");
    EXPECT_EQ(recorded()->playStart, LocalTimeStamp(clock.Now()));
    EXPECT_NE(recorded()->playStart, start);

    vlc.FinishCurrent();
    vlc.FinishCurrent();
    clock.Advance(3s);
    ASSERT_EQ(Sent().back(), "IF-SCS-15 30");
    EXPECT_FALSE(recorded());
}

// A viewing a previous run left open is reported ended, as it was last reported and ended at
// this start, before the first command plays: at once when the server answers; with the server
// down, the record stays and goes out before the next movie's first playing report.
TEST_F(SessionTest, LeftoverViewingEndsBeforeAnythingElsePlays)
{
    const Viewing left{"M2002", "20250102030405", 61000, "100", "1", "02:00:00:00:00:01", "0000ABCD"};
    for (const bool serverDown : {false, true}) {
        SCOPED_TRACE(serverDown ? "server down at the start" : "server up");
        if (vlc.IsPlaying()) {
            vlc.FinishCurrent();
            clock.Advance(3s);
        }
        clock.Advance(1h);
        folder.Put(kViewingRecordName, FormatViewing(left));
        const std::string restart = LocalTimeStamp(clock.Now());
        if (serverDown)
            server.Kill();
        ClearLog();
        session.CloseLeftoverViewing(clock.Now());
        EXPECT_TRUE(session.Held());
        emit menu.events.StatusTextChange("TAVIRA_VIDEO=CONTENT_IDX=M1002");
        EXPECT_TRUE(vlc.items.empty() || !vlc.IsPlaying());
        ASSERT_TRUE(test::SpinUntil([this] { return !session.ClosingLeftover() && !session.Held(); }));
        QCoreApplication::sendPostedEvents();
        Strings expected{"IF-SCS-15 30", "IF-SCS-23", "IF-SCS-14", "IF-SCS-15 20"};
        if (serverDown) {
            EXPECT_FALSE(vlc.IsPlaying()) << "the command failed with the server";
            EXPECT_EQ(folder.Get(kViewingRecordName), FormatViewing(left));
            warnings.clear();
            server.Revive();
            clock.Advance(1min);
            Click("M1002");
            expected = {"IF-SCS-23", "IF-SCS-14", "IF-SCS-15 30", "IF-SCS-15 20"};
        }
        EXPECT_EQ(Sent(), expected);
        EXPECT_TRUE(vlc.IsPlaying());
        ASSERT_EQ(Records("IF-SCS-15").size(), 2u);
        EXPECT_EQ(Records("IF-SCS-15")[0], PlayStatusRecord(left, "30", restart));
        std::string problem;
        EXPECT_EQ(ParseViewing(folder.Get(kViewingRecordName), problem)->movieId, "M1002") << problem;
        EXPECT_TRUE(warnings.empty());
    }
}

// A week of one movie after another, on the wall clock across 2^31 seconds since 1970 (19
// January 2038) and the clock's millisecond counter across 2^32 (all of it past 2^31), both half
// way through. Each of the week's eighteen thousand reports is built, enciphered and its answer
// read as the player does, which takes a few seconds; the sanitizers' instrumented exchange
// costs ten times as much, and their builds play twelve hours across the same points.
class WeekOfPlayingTest : public SessionTest {
protected:
#if defined(LODGEVIEW_ADDRESS_SANITIZER) || defined(LODGEVIEW_THREAD_SANITIZER)
    static constexpr std::chrono::milliseconds kSpan = std::chrono::hours(12);
#else
    static constexpr std::chrono::milliseconds kSpan = std::chrono::hours(24 * 7);
#endif
    WeekOfPlayingTest()
        : SessionTest(std::chrono::system_clock::time_point(std::chrono::seconds(std::int64_t(1) << 31)) - kSpan / 2,
                      std::chrono::milliseconds(std::int64_t(1) << 32) - kSpan / 2)
    {
        session.KeepViewingRecord(recordFolder.Path(kViewingRecordName));
    }

    // A week of reports flushes the viewing record to disk some 18,000 times: kept in memory,
    // the test times the session's timers, not the disk of a busy build machine (540 s against
    // 8 s measured under a parallel build).
    test::TempFolder recordFolder{std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                            : std::filesystem::temp_directory_path()};

    // A play-status report as the server got it, with the clock's counter when it was sent.
    struct Report {
        std::chrono::milliseconds at;
        std::string status, movie, position, started, ended;
    };
    // Ticks of one timer: how many, and how many fell off the grid of its interval from origin.
    struct Ticks {
        std::int64_t count = 0, offGrid = 0;
        std::chrono::milliseconds origin{0};
        void Tick(std::chrono::milliseconds at, std::chrono::milliseconds interval)
        {
            ++count;
            offGrid += (at - origin) % interval != std::chrono::milliseconds(0);
        }
    };
};

// The status timer's reports, the advertisement watch and the panel's position poll stay on
// their periods' grids for a week: every report is sent at the tick it is due, none is lost or
// added, and nothing the session, the panel or the clock holds grows.
TEST_F(WeekOfPlayingTest, EveryReportAndPollOnItsTickForAWeek)
{
    using ms = std::chrono::milliseconds;
    const ms weekStart = clock.Elapsed(), week = kSpan;
    // The server's own answer to the first report answers the others, which saves a round trip
    // per report; the other requests still go to the server.
    std::vector<Report> reports;
    CurlHttpClient direct(kLimits);
    std::string reportAnswer, lastPdu, record;
    // The reports go out from the session's worker while the clock moves on; each is stamped
    // with the time it was made.
    settleTicks = false;
    http.answer = [&](const std::string& url, ms made) -> std::optional<std::string> {
        if (url.find("CMD=IF-SCS-15&") == std::string::npos)
            return std::nullopt;
        // A report repeats the one before until the position moves.
        const std::string pdu = url.substr(url.find("&PDU="));
        if (pdu != lastPdu)
            record = RecordOf(url);
        lastPdu = pdu;
        reports.push_back({made, Field(record, "ST_PLAY"), Field(record, "ID_MOVIE"), Field(record, "TM_POSITION"),
                           Field(record, "DT_PLAY_START"), Field(record, "DT_PLAY_END")});
        if (reportAnswer.empty())
            reportAnswer = direct.Get(url);
        return reportAnswer;
    };
    Ticks status, poll, adWatch;
    poll.origin = weekStart; // the panel's timer runs from its start
    clock.onTick = [&](const ClockTimer& timer, ms interval) {
        if (&timer == statusTimer.get())
            status.Tick(clock.Elapsed(), interval);
        else if (&timer == &session.PlayListTimer())
            adWatch.Tick(clock.Elapsed(), interval);
        else if (interval == ms(1000) && &timer != &session.DemoTimer())
            poll.Tick(clock.Elapsed(), interval);
    };
    const std::size_t timers = clock.Timers(), idleTimers = clock.ActiveTimers();
    const auto settle = [&] {
        EXPECT_TRUE(test::SpinUntil([&] { return panel.PendingReports() == 0; }));
        Settle();
    };

    std::vector<Report> expected;
    std::int64_t expectedAdTicks = 0;
    std::string lastStamp;
    int movies = 0;
    // Two hours and a little more each, so that the ends fall on every phase of the timers.
    const auto length = [&] { return ms(std::chrono::hours(2)) + movies * ms(7100); };
    while (clock.Elapsed() + length() + std::chrono::minutes(2) < weekStart + week) {
        const bool withAd = movies % 2 == 1;
        const std::string movie = withAd ? "M1001" : "M1002";
        const ms click = clock.Elapsed(), end = click + length();
        status.origin = adWatch.origin = click;
        const std::size_t before = reports.size();
        Click(movie);
        ASSERT_EQ(vlc.items.size(), withAd ? 2u : 1u) << movies;
        ASSERT_LT(before, reports.size());
        const std::string started = reports.back().started;
        EXPECT_GT(started, lastStamp) << "the wall clock's stamps go on rising";
        lastStamp = started;
        // Each item added is reported at position 0, naming the movie.
        if (withAd)
            expected.push_back({click, "20", movie, "0", started, ""});
        expected.push_back({click, "20", movie, "0", started, ""});
        if (withAd) {
            // The watch ticks every 500 ms while the 15 s advertisement plays, and the one after
            // its end sees the movie.
            clock.Advance(ms(15000));
            vlc.FinishCurrent();
            clock.Advance(ms(500));
            EXPECT_TRUE(panel.MovieActive);
            expectedAdTicks += 31;
        }
        // The position moves on as the poll's answers would move it, every ten minutes here:
        // a report at position 0 would take a new start stamp.
        for (ms at = clock.Elapsed(); at < end; at = std::min(at + std::chrono::minutes(10), end)) {
            clock.Advance(at - clock.Elapsed());
            panel.SetPlayTime(MsToTimeText((at - click + ms(1000)).count()));
        }
        clock.Advance(end - clock.Elapsed());
        EXPECT_LE(session.PlayList().size(), 1u);
        EXPECT_LE(panel.PendingReports(), 1u) << "one position poll at a time";
        // Playing ticks k = 1 .. K; reports at the 10th and every 11th after it; the end is
        // seen at tick K + 1 and confirmed a second later.
        const std::int64_t playingTicks = (end - click) / ms(3000);
        for (std::int64_t k = 10; k <= playingTicks; k += 11)
            expected.push_back({click + k * ms(3000), "20", movie, "", started, ""});
        vlc.FinishCurrent();
        const ms endReport = click + (playingTicks + 1) * ms(3000) + ms(1000);
        expected.push_back({endReport, "30", movie, "", started, LocalTimeStamp(clock.Now() + (endReport - clock.Elapsed()))});
        clock.Advance(endReport - clock.Elapsed() + std::chrono::minutes(1));
        settle();

        EXPECT_EQ(area.shown, "title");
        EXPECT_TRUE(vlc.items.empty());
        EXPECT_EQ(session.PlayList().size(), 1u) << "the movie's own, until the next start";
        EXPECT_EQ(clock.Timers(), timers);
        EXPECT_EQ(clock.ActiveTimers(), idleTimers) << "the status timer and the watch are off again";
        ++movies;
    }
    ASSERT_GE(movies, week / std::chrono::minutes(130));
    ASSERT_EQ(reports.size(), expected.size());
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Report& got = reports[i];
        const Report& want = expected[i];
        const bool right = got.at == want.at && got.status == want.status && got.movie == want.movie &&
                           (want.position.empty() || got.position == want.position) && got.started == want.started &&
                           got.ended == want.ended;
        if (!right && ++wrong <= 3)
            ADD_FAILURE() << "report " << i << ": " << got.status << " " << got.movie << " at " << (got.at - weekStart).count()
                          << " ms, expected " << want.status << " " << want.movie << " at " << (want.at - weekStart).count()
                          << " ms";
    }
    EXPECT_EQ(wrong, 0u);

    // Last, the position poll asks every second while a movie plays, once the answer to the
    // one before is in; and a position past 2^32 ms goes out whole.
    status.origin = clock.Elapsed();
    const std::size_t weekReports = reports.size();
    Click("M1002");
    ClearLog();
    for (int second = 1; second <= 5; ++second) {
        clock.Advance(ms(1000));
        settle();
        std::size_t polls = 0;
        for (const auto& entry : server.server().Log().Entries())
            polls += entry.command == "IF-VLC-30";
        EXPECT_EQ(polls, std::size_t(second));
    }
    panel.SetTotalTime("1200:00:00");
    panel.SetPlayTime("1193:02:48");
    clock.Advance(ms(25000));
    settle();
    ASSERT_EQ(reports.size(), weekReports + 2);
    EXPECT_EQ(reports.back().position, "4294968000");
    const ms last = clock.Elapsed();
    EXPECT_GT(last - weekStart, week - std::chrono::hours(3));

    EXPECT_EQ(status.offGrid, 0);
    EXPECT_EQ(adWatch.offGrid, 0);
    EXPECT_EQ(adWatch.count, expectedAdTicks);
    EXPECT_EQ(poll.offGrid, 0);
    EXPECT_EQ(poll.count, (last - weekStart) / ms(1000)) << "the poll's timer ticked every second of the week";
    EXPECT_TRUE(warnings.empty());
    EXPECT_TRUE(view.messages.empty());
}

} // namespace
} // namespace lodgeview
