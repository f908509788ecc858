// The video in the main window's movie area on an X display. The area shows the loading page,
// the video or the title picture; a start shows the loading page while the movie opens into the
// hidden video pane, which is shown once the movie plays. The picture must then fill the pane.
#include "player/controls/browser/QtWebBrowser.h"
#include "player/controls/browser/WebEngineSetup.h"
#include "player/controls/media/VlcMediaPlayer.h"
#include "player/mainwindow/MainWindow.h"

#include "SpinEventLoop.h"
#include "fakes/FakeClock.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <gtest/gtest.h>

#include <chrono>

namespace lodgeview {
namespace {

using namespace std::chrono_literals;

// QtTestMain creates the QApplication; Qt WebEngine's set-up has to come first.
const bool webEnginePrepared = (PrepareWebEngine(), true);

bool Saturated(const QColor& c) { return c.saturation() > 200 && c.value() > 150; }

TEST(MovieArea, PictureFillsTheVideoPaneShownOnceTheMoviePlays)
{
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    VlcMediaPlayer player({"--aout=adummy", "--quiet"});
    // As in the player: the browser panes are real; they take part in how the area is arranged.
    MainWindowControls controls;
    for (BrowserPane* pane : {&controls.WebBrowser, &controls.MenuBrowser, &controls.NewMediaWeb, &controls.WebLoading}) {
        auto* browser = new QtWebBrowser;
        *pane = {browser, browser};
    }
    controls.VLC = &player;
    controls.videoWidget = player.VideoWidget();
    TDM dm;
    dm.AppPath = LODGEVIEW_BIN_DIR;
    CurlHttpClient http;
    test::FakeClock clock;
    const std::unique_ptr<ClockTimer> statusTimer = clock.NewTimer(3s, [] {});
    TfrmMorvikPlayer window(dm, controls, http, clock, *statusTimer);
    window.setGeometry(0, 0, TfrmMorvikPlayer::kHomeWidth, TfrmMorvikPlayer::kHomeHeight);
    window.show();
    test::SpinUntil([] { return false; }, 300ms);

    window.HideMovieArea();
    window.ShowLoading();
    player.PlayItem(player.Add(std::string("file://") + LODGEVIEW_MEDIA_CLIPS + "/movie.ts", {}));
    ASSERT_TRUE(test::SpinUntil([&] { return player.InputState() == kInputPlaying; }));
    window.ShowVideo();

    // The pictures reach the screen a moment after playing starts, later in an instrumented
    // build on a busy machine: the screen is looked at for up to 10 s.
    const QWidget* frame = player.VideoWidget();
    const int enough = frame->width() * frame->height() / 4;
    const int coloured = test::MostSeenWithin(
        [&] {
            const QRect pane(frame->mapToGlobal(QPoint(0, 0)), frame->size());
            const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            int n = 0;
            for (int y = pane.top(); y <= pane.bottom(); ++y)
                for (int x = pane.left(); x <= pane.right(); ++x)
                    n += Saturated(screen.pixelColor(x, y));
            return n;
        },
        enough, 10s);
    const QWidget* surface = frame->findChild<QWidget*>();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->geometry(), frame->rect());
    player.Stop();
    EXPECT_GT(coloured, enough) << "the test picture's colour bars fill the pane";
}

} // namespace
} // namespace lodgeview
