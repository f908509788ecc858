// The media search's panel over a movie playing on an X display. libVLC draws into a native
// window in the movie area; the panel, shown in the middle of the window while a search runs,
// must show its white face over that window, not lie beneath it. The clip is black.
#include "player/controls/media/VlcMediaPlayer.h"
#include "player/mediasearch/MediaSearchForm.h"

#include "SpinEventLoop.h"
#include "TempFolder.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QScreen>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <chrono>

namespace lodgeview {
namespace {

using namespace std::chrono_literals;

TEST(MediaSearchPanel, ShowsOverThePlayingVideo)
{
    // As in the player: the video's native window does not make its siblings native.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    VlcMediaPlayer player({"--aout=adummy", "--quiet"});
    test::TempFolder app;
    TDM dm;
    dm.AppPath = app.path().string() + "/";
    // As in the main window: the movie area beside the menu column with the pane.
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    row->setContentsMargins(0, 0, 0, 0);
    auto* media = new QWidget;
    auto* column = new QVBoxLayout(media);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(player.VideoWidget());
    row->addWidget(media, 1);
    auto* pane = new TfrmMediaSearch(dm);
    pane->setFixedWidth(TfrmMediaSearch::kDesignWidth);
    row->addWidget(pane);
    window.setGeometry(20, 20, 760, 540);
    window.show();
    player.PlayItem(player.Add(std::string("file://") + LODGEVIEW_MEDIA_CLIPS + "/black.ts", {}));
    ASSERT_TRUE(test::SpinUntil([&] { return player.InputState() == kInputPlaying; }));
    test::SpinUntil([] { return false; }, 1s);

    pane->ShowSearching(true);
    test::SpinUntil([] { return false; }, 500ms);
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    player.Stop();

    const QWidget* panel = window.findChild<QWidget*>("pnSearching");
    ASSERT_NE(panel, nullptr);
    const QRect overVideo = QRect(panel->mapToGlobal(QPoint(0, 0)), panel->size())
                                .intersected(QRect(media->mapToGlobal(QPoint(0, 0)), media->size()));
    ASSERT_GT(overVideo.width() * overVideo.height(), 10000);
    int white = 0;
    for (int y = overVideo.top(); y <= overVideo.bottom(); ++y)
        for (int x = overVideo.left(); x <= overVideo.right(); ++x)
            white += screen.pixelColor(x, y) == QColor(Qt::white);
    EXPECT_GT(white, overVideo.width() * overVideo.height() / 2) << "the panel's face over the video";
}

} // namespace
} // namespace lodgeview
