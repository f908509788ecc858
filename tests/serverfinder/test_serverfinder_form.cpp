// The server finder's window, offscreen.
#include "serverfinder/ServerCheckForm.h"

#include "SpinEventLoop.h"

#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>

#include <string>

namespace lodgeview::serverfinder {
namespace {

using namespace std::chrono_literals;

const std::string kBin = LODGEVIEW_BIN_DIR;

TEST(ServerCheckForm, WindowLayoutAndAnimation)
{
    // kBin is the build's binary directory, fixed at compile time and handed to the form as its
    // only argument.
    TfrmServerCheck form(kBin);
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("서버 검색"));
    EXPECT_EQ(form.size(), QSize(245, 230));
    const auto* label = form.findChild<QLabel*>("Label1");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QString::fromUtf8("서버를 검색중입니다. 잠시만 기다리세요"));
    form.show();
    QWidget* animation = form.findChild<QWidget*>("JvGIFAnimator1");
    ASSERT_NE(animation, nullptr);
    // The animation and the label split the 245 by 230 window: 199 pixels of animation over a
    // 31-pixel label, and 199 + 31 = 230.
    EXPECT_EQ(animation->geometry(), QRect(0, 0, 245, 199));
    EXPECT_EQ(label->geometry(), QRect(0, 199, 245, 31));
    // SpinUntil processes events for up to two seconds until a new grab differs from this first
    // one, so an animation that stays still fails the test.
    const QImage first = animation->grab().toImage();
    EXPECT_TRUE(test::SpinUntil([&] { return animation->grab().toImage() != first; }, 2s)) << "the animation moves";
}

} // namespace
} // namespace lodgeview::serverfinder
