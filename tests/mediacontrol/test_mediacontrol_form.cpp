// The panel's form offscreen: the installation's pictures per button state, the anchors, the
// on-video message in the body container and its end after 3 s, and a player failure shown as
// a warning.
#include "player/mediacontrol/MediaControlForm.h"
#include "player/overlay/VideoMessage.h"
#include "player/widgets/ImageButton.h"

#include "fakes/FakeClock.h"
#include "fakes/FakeMediaPlayer.h"

#include <QSlider>
#include <gtest/gtest.h>

namespace lodgeview {
namespace {

using namespace std::chrono_literals;

class MediaControlFormTest : public ::testing::Test {
protected:
    MediaControlFormTest()
    {
        // The form loads its button pictures from the Images folder under AppPath, so the built
        // installation's pictures are used.
        dm.AppPath = LODGEVIEW_BIN_DIR;
        dm.ServerHost = "127.0.0.1";
        dm.PortSuffix = ":9";  // nothing listens: the form never needs the server here
        form = std::make_unique<TfrmMediaControl>(dm, vlc, clock, http, nullptr);
        form->showWarning = [this](const QString& text) { warnings.push_back(text.toStdString()); };
        // Starts an item so that the form has a current media to act on.
        vlc.PlayItem(vlc.Add("http://127.0.0.1:9/media/movie.ts", {}));
    }

    TImageButton& Button(const char* name) { return *form->findChild<TImageButton*>(name); }
    // Both sides are converted to RGB32, so the comparison is by pixels and not by how each image
    // happens to be stored.
    static QImage Picture(const char* file) { return QImage(QString(LODGEVIEW_BIN_DIR) + "Images/" + file).convertToFormat(QImage::Format_RGB32); }
    static QImage Shown(const TImageButton& button) { return button.Displayed().toImage().convertToFormat(QImage::Format_RGB32); }

    TDM dm;
    test::FakeMediaPlayer vlc;
    test::FakeClock clock;
    CurlHttpClient http;
    std::unique_ptr<TfrmMediaControl> form;
    std::vector<std::string> warnings;
};

TEST_F(MediaControlFormTest, ButtonsShowThePictureOfTheirState)
{
    EXPECT_EQ(Shown(Button("btnPlay")), Picture("media_01_1.bmp"));
    // Play state 3 swaps the play picture for the next one, and state 0 brings the first back.
    form->Control().SetPlayState(3);
    EXPECT_EQ(Shown(Button("btnPlay")), Picture("media_02_1.bmp"));
    form->Control().SetPlayState(0);
    EXPECT_EQ(Shown(Button("btnPlay")), Picture("media_01_1.bmp"));

    EXPECT_EQ(Shown(Button("btnMute")), Picture("media_08_1.bmp"));
    // Each mute click toggles between the 08 and 09 pictures.
    form->Control().btnMuteClick();
    EXPECT_EQ(Shown(Button("btnMute")), Picture("media_09_1.bmp"));

    const struct {
        const char* button;
        const char* picture;
    } fixed[] = {{"btnStop", "media_03_1.bmp"}, {"btnPrev", "media_10_1.bmp"}, {"btnNext", "media_11_1.bmp"},
                 {"btnSlow", "media_04_1.bmp"}, {"btnFast", "media_05_1.bmp"}, {"btnRatio", "media_06_1.bmp"}};
    for (const auto& f : fixed)
        EXPECT_EQ(Shown(Button(f.button)), Picture(f.picture)) << f.button;
}

TEST_F(MediaControlFormTest, TheRightHandGroupFollowsTheRightEdge)
{
    form->show();
    // Widened to 800, the right-hand group keeps its distance from the right edge: the mute button
    // and volume slider move 307 pixels right, and the scroll slider grows by the same 307. The
    // play button stays anchored at the left.
    form->resize(800, 54);
    EXPECT_EQ(Button("btnPlay").geometry(), QRect(1, 4, 48, 48));
    EXPECT_EQ(Button("btnMute").geometry(), QRect(371 + 307, 21, 29, 29));
    EXPECT_EQ(form->findChild<QSlider*>("sdVolume")->geometry(), QRect(403 + 307, 29, 83, 19));
    EXPECT_EQ(form->findChild<QSlider*>("sdScroll")->geometry(), QRect(152, 2, 335 + 307, 19));
}

TEST_F(MediaControlFormTest, AMessageAppearsInTheBodyAndIsGoneAfterThreeSeconds)
{
    QWidget body;
    body.resize(640, 360);
    form->SetBodyContainer(&body);
    form->Control().ShowVideoMessage("2 배속");
    auto* message = body.findChild<TfrmVideoMessage*>();
    ASSERT_NE(message, nullptr);
    // The text is shown in brackets at (20, 0) of the body container.
    EXPECT_EQ(message->MessageText(), "[2 배속]");
    EXPECT_EQ(message->pos(), QPoint(20, 0));
    // On the fake clock, the message is still present at 2999 ms and is removed exactly at 3000
    // ms.
    clock.Advance(2999ms);
    EXPECT_NE(body.findChild<TfrmVideoMessage*>(), nullptr);
    clock.Advance(1ms);
    EXPECT_EQ(body.findChild<TfrmVideoMessage*>(), nullptr);

    form->Control().FullScreen = true;
    form->Control().ShowVideoMessage("full screen");
    EXPECT_EQ(body.findChild<TfrmVideoMessage*>(), nullptr) << "a top-level window over the full-screen video";
}

TEST_F(MediaControlFormTest, APlayerFailureIsShownAsAWarning)
{
    // SetVolume throws, so moving the volume slider proves the error's text reaches showWarning
    // instead of escaping the slot.
    struct FailingVolume final : test::FakeMediaPlayer {
        void SetVolume(int) override { throw MediaPlayerError("no audio output"); }
    } failing;
    TfrmMediaControl panel(dm, failing, clock, http);
    panel.showWarning = [this](const QString& text) { warnings.push_back(text.toStdString()); };
    panel.findChild<QSlider*>("sdVolume")->setValue(120);
    EXPECT_EQ(warnings, std::vector<std::string>{"no audio output"});
}

TEST(MediaControlFormPictures, AMissingPictureStopsTheForm)
{
    TDM dm;
    // No pictures can be read from this folder, so construction throws instead of producing a form
    // with blank buttons.
    dm.AppPath = "/nonexistent/";
    test::FakeMediaPlayer vlc;
    test::FakeClock clock;
    CurlHttpClient http;
    EXPECT_THROW(TfrmMediaControl(dm, vlc, clock, http), std::runtime_error);
}

} // namespace
} // namespace lodgeview
