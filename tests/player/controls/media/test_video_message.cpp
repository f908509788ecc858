// An on-video message over a movie playing on an X display. libVLC draws into a native window
// inside the body container; the message, a child of that container, must show its yellow
// letters over that window, at its place and nowhere else. The clip is black.
// With LODGEVIEW_SCREENSHOT set to a file name, the screen is also saved there.
#include "player/controls/media/VlcMediaPlayer.h"
#include "player/overlay/VideoMessage.h"

#include "SpinEventLoop.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>

namespace lodgeview {
namespace {

using namespace std::chrono_literals;

bool Yellow(const QColor& c) { return c.red() > 200 && c.green() > 200 && c.blue() < 80; }
bool KeyGrey(const QColor& c) { return c == QColor(128, 128, 128); }

// The widget filled by `child` without margins.
QWidget* Holding(QWidget* parent, QWidget* child)
{
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    return parent;
}

TEST(VideoMessage, LettersShowOverThePlayingVideoAtTheContainersTopLeft)
{
    // As in the player: the video's native window does not make its siblings native.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    VlcMediaPlayer player({"--aout=adummy", "--quiet"});
    // As in the main window: the video sits some levels below the body container.
    QWidget window;
    auto* body = new QWidget;
    auto* media = new QWidget;
    Holding(&window, body);
    Holding(body, Holding(media, player.VideoWidget()));
    window.setGeometry(60, 40, 480, 320);
    window.show();
    player.PlayItem(player.Add(std::string("file://") + LODGEVIEW_MEDIA_CLIPS + "/black.ts", {}));
    ASSERT_TRUE(test::SpinUntil([&] { return player.InputState() == kInputPlaying; }));
    test::SpinUntil([] { return false; }, 1s);

    TfrmVideoMessage message(body);
    message.SetMessage(QString::fromUtf8("[2 배속]"));
    message.SetStyle("Verdana", 24, QColor(255, 255, 0), 0);
    message.show();
    test::SpinUntil([] { return false; }, 500ms);

    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    if (const QByteArray file = qgetenv("LODGEVIEW_SCREENSHOT"); !file.isEmpty())
        screen.save(QString::fromLocal8Bit(file));
    player.Stop();

    const QRect place(body->mapToGlobal(QPoint(20, 0)), message.size());
    int inPlace = 0, elsewhere = 0, grey = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) {
            const QColor c = screen.pixelColor(x, y);
            (place.contains(x, y) ? inPlace : elsewhere) += Yellow(c);
            grey += KeyGrey(c);
        }
    EXPECT_GT(inPlace, 100) << "letters over the video";
    EXPECT_EQ(elsewhere, 0);
    EXPECT_EQ(grey, 0) << "only the letters are visible";
}

} // namespace
} // namespace lodgeview
