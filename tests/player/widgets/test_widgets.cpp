// The picture button's states, the on-video message's shape and placement, and the frameless
// window's drag and edge grips.
#include "player/overlay/RegionFromBitmap.h"
#include "player/overlay/VideoMessage.h"
#include "player/widgets/DragAnywhere.h"
#include "player/widgets/ImageButton.h"
#include "player/widgets/WindowFrame.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QScreen>
#include <gtest/gtest.h>

namespace lodgeview {
namespace {

// Each picture is filled with one colour, so its top-left pixel tells which picture the button
// shows.
QPixmap Solid(const QColor& color)
{
    QPixmap picture(10, 10);
    picture.fill(color);
    return picture;
}

// An invalid QColor stands for no picture at all.
QColor Shown(const TImageButton& button)
{
    return button.Displayed().isNull() ? QColor() : button.Displayed().toImage().pixelColor(0, 0);
}

// Events go straight to the button at (5, 5), inside its 10x10 area. A press reports the left
// button as held, and a release reports none.
void Send(TImageButton& button, QEvent::Type type)
{
    const QPointF at(5, 5);
    if (type == QEvent::Enter) {
        QEnterEvent event(at, at, at);
        QApplication::sendEvent(&button, &event);
    } else if (type == QEvent::Leave) {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(&button, &event);
    } else {
        QMouseEvent event(type, at, at, at, Qt::LeftButton, type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&button, &event);
    }
}

class ImageButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        button.resize(10, 10);
        button.SetPictureUp(Solid(Qt::red));
        button.SetPictureOver(Solid(Qt::green));
        button.SetPictureDown(Solid(Qt::blue));
        button.SetPictureDisable(Solid(Qt::gray));
        // Counts clicked signals, to check that the one press and release make one click.
        QObject::connect(&button, &TImageButton::clicked, [this] { ++clicks; });
    }
    TImageButton button;
    int clicks = 0;
};

// Trace: enter shows green (Hovered), press shows blue (Pressed), and release shows red as
// Released, not Normal. Leave gives Normal, still red, and entering again gives green.
TEST_F(ImageButtonTest, PicturesFollowThePointerAndPressStaysUpUntilReentry)
{
    using S = TImageButton::VisualState;
    EXPECT_EQ(button.State(), S::Normal);
    EXPECT_EQ(Shown(button), QColor(Qt::red));
    const struct {
        QEvent::Type event;
        S state;
        Qt::GlobalColor shown;
    } steps[] = {
        {QEvent::Enter, S::Hovered, Qt::green},
        {QEvent::MouseButtonPress, S::Pressed, Qt::blue},
        {QEvent::MouseButtonRelease, S::Released, Qt::red},
        {QEvent::Leave, S::Normal, Qt::red},
        {QEvent::Enter, S::Hovered, Qt::green},
    };
    for (const auto& step : steps) {
        Send(button, step.event);
        EXPECT_EQ(button.State(), step.state) << step.event;
        EXPECT_EQ(Shown(button), QColor(step.shown)) << step.event;
    }
    EXPECT_EQ(clicks, 1);
}

TEST_F(ImageButtonTest, DisabledShowsItsPictureAndIgnoresTheMouse)
{
    button.setEnabled(false);
    EXPECT_EQ(Shown(button), QColor(Qt::gray));
    // Disabling sets the state to Released. Enabling again gives Normal with the up picture.
    EXPECT_EQ(button.State(), TImageButton::VisualState::Released);
    // Qt does not deliver mouse events to disabled widgets; enter/leave still arrive.
    Send(button, QEvent::Enter);
    EXPECT_EQ(Shown(button), QColor(Qt::gray));
    button.setEnabled(true);
    EXPECT_EQ(Shown(button), QColor(Qt::red));
    EXPECT_EQ(button.State(), TImageButton::VisualState::Normal);
}

// An empty hover picture is shown as empty; the button does not fall back to the up picture.
TEST_F(ImageButtonTest, MissingHoverPictureShowsNothing)
{
    button.SetPictureOver(QPixmap());
    Send(button, QEvent::Enter);
    EXPECT_TRUE(button.Displayed().isNull());
}

// Bitmap turns text rows into an image: '#' is black and any other character mid-grey (128, 128,
// 128). Its width comes from the first row.
QImage Bitmap(const std::vector<std::string>& rows)
{
    QImage image(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(
                x, y, rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#' ? Qt::black : QColor(128, 128, 128));
    return image;
}

// RegionFromBitmap takes the top-left pixel's colour as the key and adds one rectangle for each
// run of other pixels in each row, closing runs that reach the right edge. For example ".#.#" over
// "..##" gives 1x1 at (1,0), 1x1 at (3,0) and 2x1 at (2,1).
TEST(RegionFromBitmap, RunsPerRowIncludingTheRightEdge)
{
    const struct {
        std::vector<std::string> rows;
        std::vector<QRect> rects;
    } cases[] = {
        {{"...."}, {}},
        {{".##.", "...."}, {QRect(1, 0, 2, 1)}},
        {{".#.#", "..##"}, {QRect(1, 0, 1, 1), QRect(3, 0, 1, 1), QRect(2, 1, 2, 1)}},
        {{"..", ".#"}, {QRect(1, 1, 1, 1)}},
    };
    for (const auto& c : cases) {
        QRegion expected;
        for (const QRect& r : c.rects)
            expected += r;
        EXPECT_EQ(RegionFromBitmap(Bitmap(c.rows)), expected) << c.rows[0];
    }
    // The key is whatever the top-left pixel holds: here black, so the grey pixels form the shape.
    EXPECT_EQ(RegionFromBitmap(Bitmap({"#.", "##"})), QRegion(1, 0, 1, 1));
}

TEST(VideoMessage, ShapeHoldsOnlyTheLettersOfTheUpperLine)
{
    QWidget container;
    container.resize(800, 600);
    TfrmVideoMessage message(&container);
    message.SetMessage(QString::fromUtf8("[2 배속]"));
    message.SetStyle("Verdana", 24, QColor(255, 255, 0), 0);
    // The message stands 20 pixels in from its container's left edge, at the top. It is two line
    // heights tall.
    EXPECT_EQ(message.pos(), QPoint(20, 0));
    EXPECT_EQ(message.height(), 2 * message.LineHeight());
    const QRect shape = message.mask().boundingRect();
    ASSERT_FALSE(shape.isEmpty());
    EXPECT_LT(shape.bottom(), message.LineHeight()) << "the lower half holds no letters";

    // Letters in the key colour: only the black outline remains in the shape.
    message.SetStyle("Verdana", 24, QColor(128, 128, 128), 0);
    // Only the top row of each mask rectangle is checked. Every pixel there must be outline black,
    // because the grey letters match the key and drop out.
    const QImage& buffer = message.Buffer();
    for (const QRect& r : message.mask())
        for (int x = r.left(); x <= r.right(); ++x)
            ASSERT_EQ(buffer.pixelColor(x, r.top()), QColor(Qt::black));
}

// The left edge is 20 plus the widths of the monitors before the chosen one: monitor 2 gives 1024
// + 1280 + 20 = 2324. An index past a one-entry list sums the listed width: 1024 + 20 = 1044.
TEST(VideoMessage, TopLevelMessageStandsTwentyPixelsIntoItsMonitor)
{
    const struct {
        int monitor;
        std::vector<int> widths;
        int left;
    } cases[] = {{0, {1920}, 20}, {1, {1920, 1280}, 1940}, {2, {1024, 1280, 800}, 2324}, {3, {1024}, 1044}};
    for (const auto& c : cases)
        EXPECT_EQ(TopLevelMessageLeft(c.monitor, c.widths), c.left) << c.monitor;
}

// Only the dragged edges move; the opposite edges stay put, and the size is then held between
// minimum and maximum. A left drag of 500 would leave width 500, so the width becomes 881 and the
// left becomes 1100 - 881 = 219. A top drag of 400 gives height 340 and top 600 - 340 = 260.
TEST(ResizedGeometry, MovesTheDraggedEdgesWithinTheLimits)
{
    const QRect start(100, 100, 1000, 500);
    const QSize minimum(881, 340), maximum(1200, QWIDGETSIZE_MAX);
    const struct {
        Qt::Edges edges;
        QPoint delta;
        QRect expected;
    } cases[] = {
        {Qt::RightEdge, {50, 30}, QRect(100, 100, 1050, 500)},
        {Qt::LeftEdge, {-50, 0}, QRect(50, 100, 1050, 500)},
        {Qt::LeftEdge, {500, 0}, QRect(219, 100, 881, 500)}, // the right edge stays at the minimum
        {Qt::RightEdge, {900, 0}, QRect(100, 100, 1200, 500)},
        {Qt::TopEdge | Qt::LeftEdge, {-10, -20}, QRect(90, 80, 1010, 520)},
        {Qt::BottomEdge | Qt::RightEdge, {-500, -500}, QRect(100, 100, 881, 340)},
        {Qt::TopEdge, {0, 400}, QRect(100, 260, 1000, 340)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResizedGeometry(start, c.edges, c.delta, minimum, maximum), c.expected) << c.delta.x() << "," << c.delta.y();
}

void Mouse(QWidget& widget, QEvent::Type type, QPoint global, Qt::MouseButtons buttons)
{
    // The global point is mapped into the widget. A move names no triggering button but passes the
    // held buttons, while a press or release names the left button.
    const QPointF local = widget.mapFromGlobal(QPointF(global));
    QMouseEvent event(type, local, local, QPointF(global), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// Without a window manager (the offscreen platform has none) the window follows the pointer.
TEST(FramelessWindow, DragByTheHandleAndResizeByTheGrips)
{
    QWidget window;
    window.setWindowFlag(Qt::FramelessWindowHint);
    // The window is 400x300 at (100,100), with a minimum of 200x100. The handle runs along the
    // top, 4 pixels in, clear of the 4-pixel grips.
    window.setGeometry(100, 100, 400, 300);
    window.setMinimumSize(200, 100);
    QWidget handle(&window);
    handle.setGeometry(4, 4, 392, 20);
    new DragAnywhere(window, &handle);
    new EdgeGrips(window, 4);
    window.show();

    // A press at (200,110) and a one-pixel move stay below the drag distance. The move to
    // (260,150) is +60,+40, which takes the window to (160,140).
    Mouse(handle, QEvent::MouseButtonPress, {200, 110}, Qt::LeftButton);
    Mouse(handle, QEvent::MouseMove, {201, 110}, Qt::LeftButton);
    EXPECT_EQ(window.pos(), QPoint(100, 100)) << "within the drag distance a press stays a click";
    Mouse(handle, QEvent::MouseMove, {260, 150}, Qt::LeftButton);
    Mouse(handle, QEvent::MouseButtonRelease, {260, 150}, Qt::NoButton);
    EXPECT_EQ(window.pos(), QPoint(160, 140));

    // Child name "grip7" is the bottom-right grip, an 8x8 square set in the window's corner: (400
    // - 8, 300 - 8) = (392, 292).
    auto* corner = window.findChild<QWidget*>("grip7"); // bottom right
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->geometry(), QRect(392, 292, 8, 8));
    QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(corner->mapToGlobal(QPoint(4, 4))));
    QApplication::sendEvent(corner, &enter);
    EXPECT_EQ(corner->cursor().shape(), Qt::SizeFDiagCursor);
    const QPoint at = corner->mapToGlobal(QPoint(4, 4));
    Mouse(*corner, QEvent::MouseButtonPress, at, Qt::LeftButton);
    // Dragging +30,-250 gives width 430, and the height 300 - 250 = 50 is raised to the minimum of
    // 100. The top-left stays put, and the corner grip moves to (430 - 8, 100 - 8) = (422, 92).
    Mouse(*corner, QEvent::MouseMove, at + QPoint(30, -250), Qt::LeftButton);
    Mouse(*corner, QEvent::MouseButtonRelease, at + QPoint(30, -250), Qt::NoButton);
    EXPECT_EQ(window.geometry(), QRect(160, 140, 430, 100));
    EXPECT_EQ(corner->geometry(), QRect(422, 92, 8, 8)) << "the grips follow the size";

    // A fixed size sets minimum and maximum equal, so the grip shows the plain arrow and a drag
    // changes nothing.
    window.setFixedSize(430, 100);
    QApplication::sendEvent(corner, &enter);
    EXPECT_EQ(corner->cursor().shape(), Qt::ArrowCursor) << "nothing to resize";
    Mouse(*corner, QEvent::MouseButtonPress, at, Qt::LeftButton);
    Mouse(*corner, QEvent::MouseMove, at + QPoint(50, 50), Qt::LeftButton);
    Mouse(*corner, QEvent::MouseButtonRelease, at + QPoint(50, 50), Qt::NoButton);
    EXPECT_EQ(window.size(), QSize(430, 100)) << "a window of fixed size keeps it";
}

} // namespace
} // namespace lodgeview
