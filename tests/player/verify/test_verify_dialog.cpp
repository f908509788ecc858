// The age check's dialog: its input rules, offscreen.
#include "player/verify/JuminVerify.h"
#include "player/verify/VerifyDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace lodgeview {
namespace {

// Of "9a0-01 01x2" the letters, hyphen and space are dropped and digits are taken up to six,
// giving "900101". The second field keeps seven of "12345689". After the backspace, Number joins 5
// + 7 = 12 digits, one short.
TEST(TfrmVerify, TypingTakesDigitsAndBackspaceOnly)
{
    TfrmVerify dialog;
    QTest::keyClicks(dialog.EditJumin01(), "9a0-01 01x2");
    EXPECT_EQ(dialog.EditJumin01()->text(), "900101") << "six characters at most";
    QTest::keyClick(dialog.EditJumin01(), Qt::Key_Backspace);
    EXPECT_EQ(dialog.EditJumin01()->text(), "90010");
    QTest::keyClicks(dialog.EditJumin02(), "12345689");
    EXPECT_EQ(dialog.EditJumin02()->text(), "1234568");
    EXPECT_EQ(dialog.Number(), "900101234568");
    EXPECT_EQ(VerifyJumin(dialog.Number().toStdString()), kJuminWrongLength);
}

// The window must be active before focus and Tab act. Typing into the focus widget after Tab shows
// that the second field holds the focus.
TEST(TfrmVerify, TabMovesToTheSecondFieldAndEnterConfirms)
{
    TfrmVerify dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.EditJumin01()->setFocus();
    QTest::keyClicks(dialog.EditJumin01(), "900101");
    QTest::keyClick(dialog.EditJumin01(), Qt::Key_Tab);
    EXPECT_TRUE(dialog.EditJumin02()->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), "1234568");
    EXPECT_EQ(dialog.Number(), "9001011234568");
    QTest::keyClick(dialog.EditJumin02(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// A pasted letter reaches Number all the same, so the check's kJuminNotDigit catches what the
// field let through.
TEST(TfrmVerify, PastedLettersAreCaughtByTheCheck)
{
    TfrmVerify dialog;
    QApplication::clipboard()->setText("90a101");
    dialog.EditJumin01()->paste();
    dialog.EditJumin02()->setText("1234568");
    EXPECT_EQ(VerifyJumin(dialog.Number().toStdString()), kJuminNotDigit);
}

} // namespace
} // namespace lodgeview
