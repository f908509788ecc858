// The main window with fake controls: menu layouts, menu pictures, the menu pages at the first
// status tick, the cartoon request, web navigation, the docked media control panel, the
// handlers' guard and the close and exit paths.
#include "platform/HandlerGuard.h"
#include "player/mainwindow/CartoonRequest.h"
#include "player/mainwindow/MainWindow.h"
#include "player/mediacontrol/MediaControlForm.h"
#include "player/miniwin/MiniWindow.h"
#include "player/overlay/VideoMessage.h"
#include "player/service/ServiceExchange.h"
#include "player/widgets/CaptionBar.h"
#include "player/widgets/ImageButton.h"
#include "player/widgets/WindowFrame.h"

#include "LoopbackHttpServer.h"
#include "SpinEventLoop.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeMediaPlayer.h"
#include "fakes/FakeWebBrowser.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QSystemTrayIcon>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <mutex>

namespace lodgeview {
namespace {

using namespace std::chrono_literals;
using test::FakeMediaPlayer;
using test::FakeWebBrowser;

// Fixture that wires the main window to fake browsers, a fake media player, a fake clock and a
// loopback HTTP server. Each fake browser records its navigations and scripts, and the server
// answers the window's real requests.
class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest()
    {
        dm.AppPath = LODGEVIEW_BIN_DIR;
        dm.ServerHost = "127.0.0.1";
        // The port suffix points dm's server addresses at the loopback server, so the window's
        // menu pages and cartoon request reach handlers the tests register on it.
        dm.PortSuffix = server.portSuffix();
        dm.CartoonEnabled = true;
        // Each browser slot and the video get a bare widget of their own, created without a
        // parent. The fixture keeps only raw pointers to them and hands them to the window through
        // controls.
        for (QWidget** w : {&webWidget, &menuWidget, &newWidget, &loadingWidget, &videoWidget})
            *w = new QWidget;
        // Each slot pairs the fake that records calls with the widget the window lays out.
        controls.WebBrowser = {&web, webWidget};
        controls.MenuBrowser = {&menu, menuWidget};
        controls.NewMediaWeb = {&newMedia, newWidget};
        controls.WebLoading = {&loading, loadingWidget};
        controls.VLC = &vlc;
        controls.videoWidget = videoWidget;
    }

    // Builds the window on the first call only. Tests that change dm fields or swap entries in
    // controls do so before their first Window() call, as CartoonMenuHiddenWhenNotOffered and
    // FailingHandlersWarnOrStayQuiet do.
    TfrmMorvikPlayer& Window()
    {
        if (!window) {
            // The window takes the status timer by reference, and that timer's callback calls
            // Window() in turn, so the two reach each other only through the fixture.
            window = std::make_unique<TfrmMorvikPlayer>(dm, controls, http, clock, *statusTimer);
            // Warnings and opened documents are recorded as plain strings instead of being shown
            // or launched, so tests compare them directly.
            window->showWarning = [this](const QString& text) { warnings.push_back(text.toStdString()); };
            window->openDocument = [this](const QString& url) { opened.push_back(url.toStdString()); };
        }
        return *window;
    }
    // The component's own visibility flag: a shown component inside a hidden one counts as shown.
    bool Shown(const char* name) { return !Window().findChild<QWidget*>(name)->isHidden(); }

    // Members are built in declaration order and destroyed in reverse. The server is built first
    // and destroyed last, so it outlives everything that may still send to it.
    test::LoopbackHttpServer server;
    CurlHttpClient http;
    test::FakeClock clock;
    TDM dm;
    FakeWebBrowser web, menu, newMedia, loading;
    FakeMediaPlayer vlc;
    QWidget *webWidget, *menuWidget, *newWidget, *loadingWidget, *videoWidget;
    MainWindowControls controls;
    // PlaybackState and MediaControl take dm, vlc, clock and http by reference, so they must be
    // declared after those members.
    PlaybackState playback{dm};
    MediaControl control{dm, playback, vlc, clock, http};
    // The owner's StatusTimer as the window sees it: the first tick loads the menu pages and
    // stops the timer; a failing tick is only traced.
    std::unique_ptr<ClockTimer> statusTimer = clock.NewTimer(3000ms, [this] {
        Guarded("StatusTimerTimer", [this] {
            // Once PagesLoaded is true, later ticks return at once, so a timer started again never
            // navigates the browsers a second time.
            if (Window().PagesLoaded())
                return;
            // LoadMenuPages sends its first address to the new-media browser and its second to the
            // menu browser, as MenuPagesLoadIntoTheirBrowsers checks.
            Window().LoadMenuPages(dm.ServerPage("/ZUVU_MS/pc/movie.do"), dm.ServerPage("/ZUVU_MS/pc/new_movie.do"));
            // Stop is reached only after a load that did not throw. If LoadMenuPages fails, the
            // guard catches it, the timer stays on and the next tick tries again.
            statusTimer->Stop();
        });
    });
    // Declared after statusTimer, so it is destroyed first and the window never outlives the timer
    // it holds a reference to.
    std::unique_ptr<TfrmMorvikPlayer> window;
    std::vector<std::string> warnings, opened;
};

// The fixture sets CartoonEnabled, so the cartoon link imgLink1 shows beside the movie link
// imgLink0.
TEST_F(MainWindowTest, StartsInTheMovieLayoutWithOnlyOfferedMenus)
{
    EXPECT_TRUE(Window().MovieMenuActive());
    EXPECT_TRUE(Shown("contMedia"));
    EXPECT_TRUE(Shown("contMediaTitle"));
    EXPECT_TRUE(Shown("pnNewMediaWeb"));
    EXPECT_TRUE(Shown("contMenu"));
    EXPECT_FALSE(Shown("contWeb"));
    EXPECT_FALSE(Shown("btnCartoon"));
    EXPECT_FALSE(vlc.visible);
    EXPECT_TRUE(Shown("imgLink0"));
    EXPECT_TRUE(Shown("imgLink1"));
    for (const char* hidden : {"imgLink2", "imgLink3", "imgLink7", "imgLink8"})
        EXPECT_FALSE(Shown(hidden)) << hidden;
    // A null pixmap would mean the logo picture did not load.
    EXPECT_FALSE(Window().findChild<QLabel*>("imgLodgeLogo")->pixmap().isNull());
}

TEST_F(MainWindowTest, CartoonMenuHiddenWhenNotOffered)
{
    // The flag is set before Shown makes the first Window() call, so the window is built with the
    // cartoon menu off.
    dm.CartoonEnabled = false;
    EXPECT_FALSE(Shown("imgLink1"));
}

TEST_F(MainWindowTest, MenuLayouts)
{
    const struct {
        int tag;
        std::vector<const char*> shown, hidden;
    } cases[] = {
        {1,
         {"contMedia", "contMediaTitle", "btnCartoon"},
         {"contWeb", "contMenu", "pnMediaControl", "splMainMenu", "pnNewMediaWeb"}},
        {2, {"contWeb", "contWebMenu"}, {"contMedia", "contMenu", "splMainMenu", "pnMediaControl"}},
        {6, {"contWeb"}, {"contMedia", "contMenu", "splMainMenu", "pnMediaControl"}},
        {8, {"contMedia", "contMenu", "contMediaSearch", "splMainMenu", "pnMediaControl"}, {"contWeb", "contWebMenu"}},
        {0,
         {"contMedia", "contMenu", "contWebMenu", "pnMediaControl", "splMainMenu", "pnNewMediaWeb"},
         {"contWeb", "contMediaSearch", "btnCartoon"}},
    };
    // All cases click on the same window in turn, so each row also checks that the previous
    // layout's components are put back; tag 0 comes last and returns to the movie layout.
    for (const auto& c : cases) {
        Window().btnMainMenuClick(c.tag);
        for (const char* name : c.shown)
            EXPECT_TRUE(Shown(name)) << "tag " << c.tag << ": " << name;
        for (const char* name : c.hidden)
            EXPECT_FALSE(Shown(name)) << "tag " << c.tag << ": " << name;
    }
}

// The cartoon menu presses the panel's Stop: the movie stops, the Stop report goes out, the
// playlist is emptied and the Play button shows its Play picture again.
TEST_F(MainWindowTest, CartoonLayoutFixesTheSizeAndPressesStop)
{
    // The loopback server answers on its own thread, so the recorded commands are guarded by a
    // mutex and read through the copy that sent returns.
    std::mutex lock;
    std::vector<std::string> commands;
    server.server().Get("/ZUVU_SCS/pcs.do", [&](const httplib::Request& req, httplib::Response& res) {
        const std::lock_guard<std::mutex> hold(lock);
        commands.push_back(req.get_param_value("CMD"));
        res.set_content("", "text/xml");
    });
    const auto sent = [&] {
        const std::lock_guard<std::mutex> hold(lock);
        return commands;
    };
    // The panel is made with new and docked into the window's strip;
    // MediaControlPanelFillsItsStrip shows it becomes that strip's child.
    auto* panel = new TfrmMediaControl(dm, control);
    Window().DockMediaControl(*panel);
    // A movie is marked active and set to playing so that the cartoon menu has a movie to stop.
    panel->Control().MovieActive = true;
    vlc.PlayItem(vlc.Add("http://movie", {}));
    panel->Control().SetPlayState(kInputPlaying);
    // Both the file picture and the button's display are converted to RGB32, so they compare pixel
    // by pixel whatever format each was loaded in.
    const QImage playPicture = QImage(QString(LODGEVIEW_BIN_DIR) + "Images/media_01_1.bmp").convertToFormat(QImage::Format_RGB32);
    const auto shown = [panel] {
        return panel->findChild<TImageButton*>("btnPlay")->Displayed().toImage().convertToFormat(QImage::Format_RGB32);
    };
    // In the playing state the button shows another picture, so the equality later proves that the
    // Stop reset it.
    ASSERT_NE(shown(), playPicture);

    Window().btnMainMenuClick(1);
    EXPECT_FALSE(Window().MovieMenuActive());
    // Equal minimum and maximum sizes fix the cartoon layout at 993 × 558.
    EXPECT_EQ(Window().minimumSize(), QSize(993, 558));
    EXPECT_EQ(Window().maximumSize(), QSize(993, 558));
    EXPECT_EQ(vlc.state, kInputNone);
    EXPECT_EQ(vlc.ItemCount(), 0);
    EXPECT_EQ(shown(), playPicture);
    // The Stop report goes out asynchronously, so the test spins until nothing is pending before
    // reading what the server received.
    EXPECT_TRUE(test::SpinUntil([&] { return panel->Control().PendingReports() == 0; }));
    // Exactly one command reaches the server: the Stop's report and nothing else.
    EXPECT_EQ(sent(), std::vector<std::string>{"IF-VLC-04"});
    EXPECT_FALSE(newMedia.visible);

    Window().btnMainMenuClick(0);
    EXPECT_TRUE(Window().MovieMenuActive());
    // Back in the movie layout the minimum falls to 881 × 340 and the maximum is lifted past 993.
    EXPECT_EQ(Window().minimumSize(), QSize(881, 340));
    EXPECT_GT(Window().maximumWidth(), 993);
    EXPECT_TRUE(newMedia.visible);
}

TEST_F(MainWindowTest, SelectedMenuShowsItsThirdFrameOpaque)
{
    Window().btnMainMenuClick(1);
    auto* movie = Window().findChild<TImageButton*>("imgLink0");
    auto* cartoon = Window().findChild<TImageButton*>("imgLink1");
    // The strip's frames are 43 pixels wide and 47 high, so the third frame starts at x 86 (2 ×
    // 43).
    const QPixmap strip(QString(LODGEVIEW_BIN_DIR) + "Images/menu_02.bmp");
    ASSERT_FALSE(strip.isNull());
    EXPECT_EQ(cartoon->Displayed().toImage(), strip.copy(86, 0, 43, 47).toImage());
    EXPECT_FALSE(cartoon->Displayed().hasAlpha());
    EXPECT_TRUE(movie->Displayed().hasAlpha()) << "unselected buttons are transparent at (70, 70, 70)";

    // Tag 7 leaves the selected menu as it was.
    Window().btnMainMenuClick(7);
    EXPECT_EQ(cartoon->Displayed().toImage(), strip.copy(86, 0, 43, 47).toImage()) << "help changes nothing";
}

TEST_F(MainWindowTest, MenuPagesLoadIntoTheirBrowsers)
{
    const std::string base = "http://127.0.0.1" + server.portSuffix();
    EXPECT_FALSE(Window().PagesLoaded());
    Window().LoadMenuPages(base + "/ZUVU_MS/pc/movie.do", base + "/ZUVU_MS/pc/new_movie.do");
    EXPECT_EQ(newMedia.navigations, std::vector<std::string>{base + "/ZUVU_MS/pc/movie.do"});
    EXPECT_EQ(menu.navigations, std::vector<std::string>{base + "/ZUVU_MS/pc/new_movie.do"});
    // The loading browser gets a local file address under the binary directory, with no server
    // request.
    EXPECT_EQ(loading.navigations, std::vector<std::string>{std::string("file://") + LODGEVIEW_BIN_DIR + "loading.html"});
    EXPECT_TRUE(Window().PagesLoaded());

    // When the new-media document completes, the window runs exactly one script on it, one that
    // sets a border to none.
    emit newMedia.events.DocumentComplete(true, base + "/ZUVU_MS/pc/movie.do");
    ASSERT_EQ(newMedia.scripts.size(), 1u);
    EXPECT_NE(newMedia.scripts[0].find("border = 'none'"), std::string::npos);
}

TEST_F(MainWindowTest, CartoonButtonOpensTheAddressOrWarns)
{
    std::string reply, target;
    // The whole request target is kept so that the query string can be checked.
    server.server().Get("/ZUVU_MS/cartoon.do", [&](const httplib::Request& req, httplib::Response& res) {
        target = req.target;
        res.set_content(reply, "text/xml");
    });
    const std::string warning = "서버와가 올바로 응답하지 않았습니다. 관리자에게 문의하세요.";
    // A well-formed reply, with URL inside ITEM, the first child of the document element.
    reply = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><IF_001><ITEM><URL>http://cartoon.example/start</URL></ITEM></IF_001>";
    Window().btnCartoonClick();
    EXPECT_EQ(opened, std::vector<std::string>{"http://cartoon.example/start"});
    // rfind with start 0 is a prefix test: the target must begin with the command, the MAC text
    // and TP_REQ=.
    EXPECT_EQ(target.rfind("/ZUVU_MS/cartoon.do?CMD=IF_001&ID_MAC=" + GetMacText() + "&TP_REQ=", 0), 0u) << target;
    // "&TP_REQ=" is 8 characters long, so what follows it must be exactly 14 characters, the
    // digits of YYYYMMDDhhmmss.
    EXPECT_EQ(target.size() - target.find("&TP_REQ=") - 8, 14u) << "time stamp YYYYMMDDhhmmss";

    // Four bad replies: an ITEM without URL, a URL that is itself the first child, an empty body
    // and malformed XML. Each must warn and open nothing.
    for (const char* bad : {"<IF_001><ITEM><NAME>x</NAME></ITEM></IF_001>", "<IF_001><URL>x</URL></IF_001>", "", "<broken"}) {
        reply = bad;
        Window().btnCartoonClick();
        EXPECT_EQ(warnings.back(), warning) << bad;
    }
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(warnings.size(), 4u);
}

TEST_F(MainWindowTest, WebMoveButtonsWalkTheHistory)
{
    // Move 0 goes back and move 1 goes forward; the fake browser counts each call.
    Window().imgWebMoveClick(0);
    Window().imgWebMoveClick(1);
    Window().imgWebMoveClick(1);
    EXPECT_EQ(web.backs, 1);
    EXPECT_EQ(web.forwards, 2);
}

TEST_F(MainWindowTest, StartPlacesTheWindowAtHomeWithTheSiteCaption)
{
    dm.SiteName = "한빛모텔";
    Window().Start();
    EXPECT_TRUE(Window().isVisible());
    EXPECT_EQ(Window().windowTitle().toStdString(), "Lodgeview TV  [한빛모텔]");
    EXPECT_EQ(Window().geometry().size(), QSize(1003, 571));
    // The status timer runs at 3000 ms. At 2999 ms it has not fired yet, and 1 ms more brings the
    // first tick, which loads the menu pages.
    clock.Advance(2999ms);
    EXPECT_TRUE(menu.navigations.empty());
    clock.Advance(1ms);
    EXPECT_EQ(menu.navigations.size(), 1u) << "the menu pages 3 seconds after the start";
}

TEST_F(MainWindowTest, MiniStartModeShowsOnlyTheMiniWindow)
{
    // Start mode "1" starts with only the mini window shown.
    dm.StartMode = "1";
    Window().Start();
    EXPECT_FALSE(Window().isVisible());
    ASSERT_NE(Window().MiniWindow(), nullptr);
    EXPECT_TRUE(Window().MiniWindow()->isVisible());
    // The status timer runs even while the main window is hidden, so the pages can still load.
    EXPECT_TRUE(statusTimer->Active());

    // Argument 0 chooses the movie menu and 1 the cartoon menu, as
    // MiniWindowButtonsBringTheChosenMenuBack shows.
    Window().ReturnFromMiniWindow(0);
    EXPECT_TRUE(Window().isVisible());
    EXPECT_EQ(Window().pos(), Window().Home());
    EXPECT_EQ(Window().size(), QSize(1003, 571));
    EXPECT_FALSE(Window().MiniWindow()->isVisible());
}

TEST_F(MainWindowTest, CloseHidesBehindTheMiniWindowAndExitEnds)
{
    Window().Start();
    vlc.Add("http://movie", {});
    vlc.PlayItem(1);
    // QWidget::close returns false when the close event is ignored: the window hides and empties
    // the playlist instead.
    EXPECT_FALSE(Window().close()) << "closing only hides";
    EXPECT_FALSE(Window().isVisible());
    EXPECT_EQ(vlc.ItemCount(), 0);
    ASSERT_NE(Window().MiniWindow(), nullptr);
    EXPECT_TRUE(Window().MiniWindow()->isVisible());

    Window().mmiPopupClick(1);
    EXPECT_TRUE(Window().isVisible());
    EXPECT_FALSE(Window().MiniWindow()->isVisible());
    Window().close();
    bool ended = false;
    // The signal is connected before the exit action fires, so the ProgramEnd it emits is caught.
    QObject::connect(&Window(), &TfrmMorvikPlayer::ProgramEnd, [&] { ended = true; });
    Window().findChild<QAction*>("mmiExit")->trigger();
    EXPECT_TRUE(ended) << "the exit ends the program even from the hidden state";
    EXPECT_FALSE(Window().MiniWindow()->isVisible());
    EXPECT_FALSE(Window().TaskbarIcon()->isVisible());
}

TEST_F(MainWindowTest, MiniWindowButtonsBringTheChosenMenuBack)
{
    Window().Start();
    Window().close();
    Window().ReturnFromMiniWindow(1);
    EXPECT_FALSE(Window().MovieMenuActive()) << "cartoon menu";
    EXPECT_TRUE(Window().isVisible());

    vlc.Add("http://movie", {});
    vlc.PlayItem(1);
    vlc.TogglePause();
    Window().close();
    vlc.state = kInputPaused; // closing cleared the list; a paused input stays paused
    Window().ReturnFromMiniWindow(0);
    EXPECT_TRUE(Window().MovieMenuActive());
    EXPECT_EQ(vlc.state, kInputPlaying) << "a paused movie resumes";
}

// A close before the first tick stopped the status timer for good: the guest could never choose
// a movie. Every way back to the window loads the pages; once loaded they are not loaded again.
class EarlyCloseTest : public MainWindowTest, public ::testing::WithParamInterface<int> {
protected:
    // Parameter 0 returns through the mini window's movie button and 1 through the tray popup's
    // show item; any other value calls BringToFront. The instantiation covers 0, 1 and 2.
    void Back()
    {
        switch (GetParam()) {
        case 0:
            Window().ReturnFromMiniWindow(0);
            break;
        case 1:
            Window().mmiPopupClick(1);
            break;
        default:
            Window().BringToFront();
            break;
        }
    }
};

TEST_P(EarlyCloseTest, WindowBackLoadsTheMenuPages)
{
    Window().Start();
    // The close comes at 1 s, before the first 3 s tick. The 10 s that follow show that no tick
    // loads pages while the window is hidden.
    clock.Advance(1s);
    Window().close();
    clock.Advance(10s);
    EXPECT_TRUE(menu.navigations.empty());
    Back();
    // 3 s after the way back is enough for one status tick.
    clock.Advance(3s);
    EXPECT_EQ(menu.navigations.size(), 1u);
    EXPECT_EQ(newMedia.navigations.size(), 1u);

    // A second close and return must not navigate again, because PagesLoaded already holds.
    Window().close();
    Back();
    clock.Advance(3s);
    EXPECT_EQ(menu.navigations.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(MiniWindowTrayOrFrontRequest, EarlyCloseTest, ::testing::Values(0, 1, 2));

TEST_F(MainWindowTest, MediaControlPanelFillsItsStripAndShowsMessagesInTheBody)
{
    auto* panel = new TfrmMediaControl(dm, control);
    Window().DockMediaControl(*panel);
    Window().Start();
    // Lets the layout settle before the strip's and panel's geometry are read.
    QCoreApplication::processEvents();
    auto* strip = Window().findChild<QWidget*>("pnMediaControl");
    EXPECT_EQ(panel->parentWidget(), strip);
    // 54 is the same panel height the modes tests use for the detached strip.
    EXPECT_EQ(strip->height(), 54);
    EXPECT_EQ(panel->geometry(), strip->rect());
    EXPECT_TRUE(panel->isVisible());

    panel->Control().ShowVideoMessage("2 배속");
    // The message is looked up recursively under contBody, the body container it must belong to.
    auto* message = Window().findChild<QWidget*>("contBody")->findChild<TfrmVideoMessage*>();
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->isVisible());
}

// The keys, the wheel and the splitter's button reach the window's modes through the real
// widgets: a key typed into any widget of the window while a movie plays is the player's.
TEST_F(MainWindowTest, KeysWheelAndSplitterWhileAMoviePlays)
{
    auto* panel = new TfrmMediaControl(dm, control);
    Window().DockMediaControl(*panel);
    Window().Start();
    Window().activateWindow();
    // Keys go to the active window, so the test waits until the window really is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
    panel->Control().MovieActive = true;
    vlc.PlayItem(vlc.Add("http://movie", {}));
    // The 100 ms key tick recomputes HotkeysOn after the movie starts.
    clock.Advance(100ms);
    ASSERT_TRUE(Window().Modes()->HotkeysOn());

    QWidget* target = Window().findChild<QWidget*>("contMedia");
    QTest::keyClick(target, Qt::Key_Down);
    // Down lowers the volume one step, to 199; the wheel's 120 later raises it one step, back to
    // 200.
    EXPECT_EQ(panel->Control().GetVolume(), 199);
    QTest::keyClick(target, Qt::Key_Space);
    EXPECT_EQ(vlc.state, kInputPaused);

    // An angle delta of (0, 120) is one notch of a standard wheel.
    QWheelEvent wheel(QPointF(5, 5), Window().mapToGlobal(QPointF(5, 5)), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&Window(), &wheel);
    EXPECT_EQ(panel->Control().GetVolume(), 200);

    vlc.Stop();
    // The next 100 ms tick after Stop turns the keys off, so Down goes back to the widget.
    clock.Advance(100ms);
    QTest::keyClick(target, Qt::Key_Down);
    EXPECT_EQ(panel->Control().GetVolume(), 200) << "nothing plays: keys are the widgets' own";

    const int width = Window().width();
    auto* splitter = Window().findChild<QToolButton*>("btnSplitter");
    splitter->click();
    EXPECT_TRUE(Window().MenuColumnCollapsed());
    // Collapsing narrows the window by 345, the same as 1003 → 658 in SplitterResize's cases.
    EXPECT_EQ(Window().width(), width - 345);
    EXPECT_EQ(Window().findChild<QWidget*>("contMenu")->maximumWidth(), 0);
    Window().btnMainMenuClick(0);
    EXPECT_EQ(Window().width(), width - 345) << "the movie menu again keeps the collapsed column's limit";
    splitter->click();
    EXPECT_EQ(Window().width(), width);
    // The minimum width is kept on the client area, so the frame margins must be added back to
    // meet kMinWindowWidth.
    EXPECT_EQ(Window().minimumWidth() + FrameMargins(Window()).left() + FrameMargins(Window()).right(), kMinWindowWidth)
        << "the limit holds for the window with its frame";
}

// The window's own caption: the title with the site name, and its buttons through real clicks.
TEST_F(MainWindowTest, CaptionButtons)
{
    dm.SiteName = "한빛모텔";
    Window().DockMediaControl(*new TfrmMediaControl(dm, control));
    Window().Start();
    TCaptionBar& caption = Window().Caption();
    EXPECT_TRUE(Window().windowFlags() & Qt::FramelessWindowHint) << "no frame of the window manager's";
    EXPECT_EQ(caption.Title().toStdString(), "Lodgeview TV  [한빛모텔]");
    // Presses the caption's own buttons with real mouse clicks, not by calling slots.
    const auto click = [&](TCaptionBar::Button button) { QTest::mouseClick(&caption.ButtonOf(button), Qt::LeftButton); };

    click(TCaptionBar::Maximize);
    EXPECT_TRUE(Window().isMaximized());
    QTest::mouseDClick(&caption, Qt::LeftButton, {}, QPoint(100, 10));
    EXPECT_FALSE(Window().isMaximized()) << "a double click on the bar restores";
    click(TCaptionBar::Minimize);
    EXPECT_TRUE(Window().isMinimized());
    EXPECT_TRUE(Window().TaskbarIcon()->isVisible()) << "the way back where the desktop has no window list";
    Window().findChild<QAction*>("mmiShow")->trigger();
    EXPECT_FALSE(Window().isMinimized());
    EXPECT_FALSE(Window().TaskbarIcon()->isVisible());

    // Roll-up while a movie plays: full screen, and back with the panel docked.
    click(TCaptionBar::RollUp);
    EXPECT_FALSE(vlc.fullscreen) << "nothing plays";
    vlc.PlayItem(vlc.Add("http://movie", {}));
    click(TCaptionBar::RollUp);
    EXPECT_TRUE(vlc.fullscreen);
    // After 1000 ms the full-screen timer undocks the panel, so the next roll-up must dock it
    // back.
    clock.Advance(1000ms);
    click(TCaptionBar::RollUp);
    EXPECT_FALSE(vlc.fullscreen);
    EXPECT_EQ(Window().findChild<TfrmMediaControl*>()->parentWidget(), Window().findChild<QWidget*>("pnMediaControl"));

    // To the tray: the movie goes on; the tray's "Lodgeview Movie" brings the window back.
    click(TCaptionBar::MinimizeToTray);
    EXPECT_FALSE(Window().isVisible());
    EXPECT_TRUE(Window().TaskbarIcon()->isVisible());
    // Going to the tray does not make a mini window; none has been created in this test.
    EXPECT_EQ(Window().MiniWindow(), nullptr);
    EXPECT_EQ(vlc.state, kInputPlaying);
    Window().findChild<QAction*>("mmiShow")->trigger();
    EXPECT_TRUE(Window().isVisible());
    EXPECT_FALSE(Window().TaskbarIcon()->isVisible());

    // The cartoon layout's fixed size: no maximise, by the button or the bar.
    Window().btnMainMenuClick(1);
    // isVisibleTo the window checks the button's own state, whatever the window's visibility.
    EXPECT_FALSE(caption.ButtonOf(TCaptionBar::Maximize).isVisibleTo(&Window()));
    QTest::mouseDClick(&caption, Qt::LeftButton, {}, QPoint(100, 10));
    EXPECT_FALSE(Window().isMaximized());
    Window().btnMainMenuClick(0);
    EXPECT_TRUE(caption.ButtonOf(TCaptionBar::Maximize).isVisibleTo(&Window()));

    click(TCaptionBar::Close);
    EXPECT_FALSE(Window().isVisible());
    ASSERT_NE(Window().MiniWindow(), nullptr);
    EXPECT_TRUE(Window().MiniWindow()->isVisible()) << "the close button is the window's close";
    EXPECT_EQ(vlc.ItemCount(), 0);
}

// A handler that fails shows the guest the warning box (user actions) or nothing (timers);
// nothing leaves the handler.
TEST_F(MainWindowTest, FailingHandlersWarnOrStayQuiet)
{
    // SetVisible throws only once failing is set, so Start can succeed first.
    struct FailingPlayer : FakeMediaPlayer {
        void SetVisible(bool v) override
        {
            if (failing)
                throw MediaPlayerError("no video");
            FakeMediaPlayer::SetVisible(v);
        }
        bool failing = false;
    } player;
    struct FailingBrowser : FakeWebBrowser {
        // Every navigation throws, including the menu pages' at the status tick.
        void Navigate(const std::string&) override { throw std::runtime_error("no page"); }
    } page;
    // Both controls are swapped before the first Window() call, so the window is built with them.
    controls.VLC = &player;
    controls.MenuBrowser.browser = &page;
    Window().Start();
    player.failing = true;
    // Clicking the movie link makes the window show the video, which throws; the guard turns that
    // into exactly one warning.
    emit Window().findChild<TImageButton*>("imgLink0")->clicked();
    EXPECT_EQ(warnings, std::vector<std::string>{"no video"});
    clock.Advance(3s);
    // The 3 s tick's navigation throws too, but the timer's guard adds no warning.
    EXPECT_EQ(warnings.size(), 1u) << "a timer's failure is only traced";
}

TEST(HomePosition, CentresTheHomeWindow)
{
    // Each coordinate is (area − 1003 or 571) / 2 with halves rounded up. (1920 − 1003) / 2 =
    // 458.5 gives 459, (1050 − 571) / 2 = 239.5 gives 240, and (800 − 1003) / 2 = −101.5 gives
    // −101.
    EXPECT_EQ(HomePosition(QSize(1920, 1050)), QPoint(459, 240));
    EXPECT_EQ(HomePosition(QSize(1003, 571)), QPoint(0, 0));
    EXPECT_EQ(HomePosition(QSize(800, 500)), QPoint(-101, -35));
}

TEST(CartoonUrlFromReply, FirstChildOfTheDocumentElementOnly)
{
    // Only the first child of the document element is searched. A URL in a later sibling is
    // ignored, so an empty first child yields nullopt.
    EXPECT_EQ(CartoonUrlFromReply("<A><B><URL>u1</URL></B><C><URL>u2</URL></C></A>"), "u1");
    EXPECT_EQ(CartoonUrlFromReply("<A><B/><C><URL>u2</URL></C></A>"), std::nullopt);
}

} // namespace
} // namespace lodgeview
