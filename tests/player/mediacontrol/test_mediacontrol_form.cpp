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
    // AppPath points at the build directory so the form can load its pictures.
    MediaControlFormTest()
    {
        dm.AppPath = LODGEVIEW_BIN_DIR;
        dm.ServerHost = "127.0.0.1";
        dm.PortSuffix = ":9"; // nothing listens: the form never needs the server here
        // Constructing the form loads every picture, so AppPath must be set first.
        form = std::make_unique<TfrmMediaControl>(dm, control, nullptr);
        form->showWarning = [this](const QString& text) { warnings.push_back(text.toStdString()); };
        vlc.PlayItem(vlc.Add("http://127.0.0.1:9/media/movie.ts", {}));
    }

    // Finds the button by its object name and assumes it exists.
    TImageButton& Button(const char* name) { return *form->findChild<TImageButton*>(name); }
    static QImage Picture(const char* file)
    {
        // Both sides are converted to RGB32 so the comparison is pixel against pixel, regardless
        // of file format.
        return QImage(QString(LODGEVIEW_BIN_DIR) + "Images/" + file).convertToFormat(QImage::Format_RGB32);
    }
    static QImage Shown(const TImageButton& button) { return button.Displayed().toImage().convertToFormat(QImage::Format_RGB32); }

    TDM dm;
    PlaybackState playback{dm};
    test::FakeMediaPlayer vlc;
    test::FakeClock clock;
    CurlHttpClient http;
    // Declared before form, so the form is destroyed while its panel still exists.
    MediaControl control{dm, playback, vlc, clock, http};
    std::unique_ptr<TfrmMediaControl> form;
    std::vector<std::string> warnings;
};

// The play button shows its first picture unless playing. Mute switches pictures on a click, and
// the other six buttons keep one picture each.
TEST_F(MediaControlFormTest, ButtonsShowThePictureOfTheirState)
{
    EXPECT_EQ(Shown(Button("btnPlay")), Picture("media_01_1.bmp"));
    form->Control().SetPlayState(3);
    EXPECT_EQ(Shown(Button("btnPlay")), Picture("media_02_1.bmp"));
    form->Control().SetPlayState(0);
    EXPECT_EQ(Shown(Button("btnPlay")), Picture("media_01_1.bmp"));

    EXPECT_EQ(Shown(Button("btnMute")), Picture("media_08_1.bmp"));
    form->btnMuteClick();
    EXPECT_EQ(Shown(Button("btnMute")), Picture("media_09_1.bmp"));

    const struct {
        const char* button;
        const char* picture;
    } fixed[] = {{"btnStop", "media_03_1.bmp"}, {"btnPrev", "media_10_1.bmp"}, {"btnNext", "media_11_1.bmp"},
                 {"btnSlow", "media_04_1.bmp"}, {"btnFast", "media_05_1.bmp"}, {"btnRatio", "media_06_1.bmp"}};
    for (const auto& f : fixed)
        EXPECT_EQ(Shown(Button(f.button)), Picture(f.picture)) << f.button;
}

// Each widget reaches its verb: the buttons by their tags, the seek slider by the release point
// of the left button only.
TEST_F(MediaControlFormTest, TheWidgetsDriveTheirVerbs)
{
    form->show();
    form->resize(494, 54);
    ASSERT_EQ(form->findChild<QSlider*>("sdScroll")->width(), 336);
    control.MovieActive = true;
    control.SetTotalTime("01:40:00");
    control.SetPlayTime("00:16:40");
    form->sdScrollMouseUp(Qt::RightButton, 84);
    EXPECT_EQ(control.GetPosition(), 1000000);
    form->sdScrollMouseUp(Qt::LeftButton, 84);
    EXPECT_EQ(control.GetPosition(), 1500000) << "a quarter of 100 minutes; the server refuses the seek";

    emit Button("btnPlay").clicked();
    EXPECT_EQ(vlc.state, kInputPaused);
    emit Button("btnNext").clicked(); // paused: only the slider moves, by 5 %
    EXPECT_EQ(control.GetPosition(), 1800000);
    emit Button("btnPrev").clicked();
    emit Button("btnPrev").clicked();
    EXPECT_EQ(control.GetPosition(), 1200000);
    emit Button("btnFast").clicked();
    EXPECT_EQ(vlc.rate, 2.0);
    emit Button("btnSlow").clicked();
    emit Button("btnSlow").clicked();
    EXPECT_EQ(vlc.rate, 0.5);
    form->findChild<QSlider*>("sdVolume")->setValue(120);
    EXPECT_EQ(vlc.volume, 120);
    emit Button("btnStop").clicked();
    EXPECT_EQ(vlc.state, kInputNone);
    EXPECT_TRUE(warnings.empty());
}

// Widening from 494 to 800 moves the mute button and volume slider right by 307 and stretches the
// seek slider by the same amount. The play button stays at the left.
TEST_F(MediaControlFormTest, TheRightHandGroupFollowsTheRightEdge)
{
    form->show();
    form->resize(800, 54);
    EXPECT_EQ(Button("btnPlay").geometry(), QRect(1, 4, 48, 48));
    EXPECT_EQ(Button("btnMute").geometry(), QRect(371 + 307, 21, 29, 29));
    EXPECT_EQ(form->findChild<QSlider*>("sdVolume")->geometry(), QRect(403 + 307, 29, 83, 19));
    EXPECT_EQ(form->findChild<QSlider*>("sdScroll")->geometry(), QRect(152, 2, 335 + 307, 19));
}

// The message becomes a child of the body at (20, 0), with the text in brackets, and is removed at
// exactly 3,000 ms. In full screen it is not placed in the body at all.
TEST_F(MediaControlFormTest, AMessageAppearsInTheBodyAndIsGoneAfterThreeSeconds)
{
    QWidget body;
    body.resize(640, 360);
    form->SetBodyContainer(&body);
    form->Control().ShowVideoMessage("2 배속");
    auto* message = body.findChild<TfrmVideoMessage*>();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->MessageText(), "[2 배속]");
    EXPECT_EQ(message->pos(), QPoint(20, 0));
    clock.Advance(2999ms);
    EXPECT_NE(body.findChild<TfrmVideoMessage*>(), nullptr);
    clock.Advance(1ms);
    EXPECT_EQ(body.findChild<TfrmVideoMessage*>(), nullptr);

    form->Control().FullScreen = true;
    form->Control().ShowVideoMessage("full screen");
    EXPECT_EQ(body.findChild<TfrmVideoMessage*>(), nullptr) << "a top-level window over the full-screen video";
}

// The player's error text reaches showWarning instead of propagating out of the slider's handler.
TEST_F(MediaControlFormTest, APlayerFailureIsShownAsAWarning)
{
    struct FailingVolume final : test::FakeMediaPlayer {
        void SetVolume(int) override { throw MediaPlayerError("no audio output"); }
    } failing;
    MediaControl failingControl(dm, playback, failing, clock, http);
    TfrmMediaControl panel(dm, failingControl);
    panel.showWarning = [this](const QString& text) { warnings.push_back(text.toStdString()); };
    panel.findChild<QSlider*>("sdVolume")->setValue(120);
    EXPECT_EQ(warnings, std::vector<std::string>{"no audio output"});
}

// With no pictures at the given path, the form's constructor throws instead of showing blank
// buttons.
TEST(MediaControlFormPictures, AMissingPictureStopsTheForm)
{
    TDM dm;
    dm.AppPath = "/nonexistent/";
    PlaybackState playback{dm};
    test::FakeMediaPlayer vlc;
    test::FakeClock clock;
    CurlHttpClient http;
    MediaControl control(dm, playback, vlc, clock, http);
    EXPECT_THROW(TfrmMediaControl(dm, control), std::runtime_error);
}

} // namespace
} // namespace lodgeview
