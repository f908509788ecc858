// The mini window: its buttons by cartoon service, its pages, caption and corner.
#include "player/miniwin/MiniWindow.h"
#include "player/widgets/ImageButton.h"

#include "fakes/FakeWebBrowser.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace lodgeview {
namespace {

using test::FakeWebBrowser;

// The window is built only on first use, so a test sets CartoonEnabled, AppPath or SiteName first.
// The fake browsers record the pages each pane is sent to.
class MiniWindowTest : public ::testing::Test {
protected:
    MiniWindowTest()
    {
        // The button pictures are looked up under AppPath. MissingPicturesLeaveTheButtonsBlank
        // points it elsewhere.
        dm.AppPath = LODGEVIEW_BIN_DIR;
        dm.ServerHost = "127.0.0.1";
        dm.PortSuffix = ":8080";
    }
    TfrmMiniWin& Window()
    {
        if (!window)
            window = std::make_unique<TfrmMiniWin>(dm, BrowserPane{&banner, new QWidget}, BrowserPane{&poster, new QWidget});
        return *window;
    }
    TImageButton* Button(const char* name) { return Window().findChild<TImageButton*>(name); }

    TDM dm;
    FakeWebBrowser banner, poster;
    std::unique_ptr<TfrmMiniWin> window;
};

TEST_F(MiniWindowTest, TwoButtonsWithCartoonsOneWideWithout)
{
    dm.CartoonEnabled = true;
    EXPECT_FALSE(Button("btnMovie")->isHidden());
    EXPECT_FALSE(Button("btnCari")->isHidden());
    EXPECT_TRUE(Button("btnLuck")->isHidden());
    EXPECT_EQ(Button("btnMovie")->width(), 115);
    EXPECT_FALSE(Button("btnMovie")->Displayed().isNull());
    // Reset so the next Button() call builds a window that reads the changed flag.
    window.reset();

    dm.CartoonEnabled = false;
    EXPECT_TRUE(Button("btnCari")->isHidden());
    // Without cartoons, the single visible button takes the width of both, 2 times 115 = 230, and
    // its picture fills it.
    EXPECT_EQ(Button("btnMovie")->width(), 230);
    EXPECT_EQ(Button("btnMovie")->Displayed().width(), 230);
}

TEST_F(MiniWindowTest, MissingPicturesLeaveTheButtonsBlank)
{
    dm.AppPath = "/no/such/installation/";
    EXPECT_TRUE(Button("btnMovie")->Displayed().isNull());
}

TEST_F(MiniWindowTest, EachShowingLoadsBothPagesAndSetsTheCaption)
{
    Window().show();
    // Each pane's address is built from ServerHost and PortSuffix, and the two differ only in
    // id_ban, 21 and 22.
    EXPECT_EQ(banner.navigations, std::vector<std::string>{"http://127.0.0.1:8080/ZUVU_MS/redirect.do?id_ban=21"});
    EXPECT_EQ(poster.navigations, std::vector<std::string>{"http://127.0.0.1:8080/ZUVU_MS/redirect.do?id_ban=22"});
    EXPECT_EQ(Window().windowTitle(), "Lodgeview TV");
    Window().hide();
    dm.SiteName = "한빛모텔";
    Window().show();
    // A second showing loads the pages again, and the caption adds the site name in brackets.
    EXPECT_EQ(banner.navigations.size(), 2u);
    EXPECT_EQ(Window().windowTitle().toStdString(), "Lodgeview TV  [한빛모텔]");
    EXPECT_FALSE(Window().close()) << "closing only hides";
    EXPECT_FALSE(Window().isVisible());
}

TEST_F(MiniWindowTest, ButtonsReportTheirTags)
{
    dm.CartoonEnabled = true;
    std::vector<int> tags;
    Window().OnControlClick = [&](int tag) { tags.push_back(tag); };
    for (const char* name : {"btnCari", "btnMovie"}) {
        const QPointF at(5, 5);
        // A press and a release at (5,5) inside the button make up one click.
        QMouseEvent press(QEvent::MouseButtonPress, at, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Button(name), &press);
        QApplication::sendEvent(Button(name), &release);
    }
    // btnCari reports tag 1 and btnMovie tag 0, in click order.
    EXPECT_EQ(tags, (std::vector<int>{1, 0}));
}

TEST(MiniWindowPlacement, BottomRightAboveTheTaskBar)
{
    // The window's corner sits at the work area's bottom right: 1920-232 = 1688 and 1040-258 =
    // 782. With the frame, 1920-234 = 1686 and 1040-282 = 758.
    EXPECT_EQ(TfrmMiniWin::Placement(1920, 1040, {232, 258}), QPoint(1688, 782));
    // A window manager's frame counts: the whole window stays on the screen.
    EXPECT_EQ(TfrmMiniWin::Placement(1920, 1040, {232 + 2, 258 + 22 + 2}), QPoint(1686, 758));
}

} // namespace
} // namespace lodgeview
