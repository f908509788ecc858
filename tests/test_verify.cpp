// The check-digit test of the resident registration number and the dialog's input rules.
#include "player/verify/JuminVerify.h"
#include "player/verify/VerifyDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace lodgeview {
namespace {

// Checks the registration-number validator against valid, mismatched, wrong-length and non-digit
// strings, then drives a TfrmVerify dialog with key clicks, a paste and direct text. Number()
// joins the dialog's two fields, and the tests feed it back to VerifyJumin so that errors the
// fields let through still surface.
TEST(VerifyJumin, CheckDigitAndErrors)
{
    // Weighted sums of the first twelve digits: 900101123456 -> 124 (mod 11 = 3, check 8),
    // 400000000000 -> 8 (check 3), 000000000000 -> 0 (check 1), 000000000009 -> 45 (mod 11 = 1,
    // check 0).
    const struct {
        // Streamed on failure, so a failing row names its input.
        const char* text;
        int result;
    } cases[] = {
        {"9001011234568", kJuminValid},
        {"9001011234567", kJuminCheckDigitMismatch},
        {"4000000000003", kJuminValid},   // sum mod 11 = 8: check 3
        {"4000000000004", kJuminCheckDigitMismatch},
        {"0000000000001", kJuminValid},   // sum mod 11 = 0: check (11) mod 10 = 1
        {"0000000000090", kJuminValid},   // sum 45, mod 11 = 1: check 10 mod 10 = 0
        {"0000000000091", kJuminCheckDigitMismatch},
        {"900101123456", kJuminWrongLength},
        {"90010112345688", kJuminWrongLength},
        {"", kJuminWrongLength},
        {"90010a1234568", kJuminNotDigit},
        {"900101-123456", kJuminNotDigit},
        {"900101 234568", kJuminNotDigit},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VerifyJumin(c.text), c.result) << c.text;
    // "12ab" is also short, yet the expected code is the non-digit one.
    EXPECT_EQ(JuminCheckDigit("12ab"), kJuminNotDigit);
    EXPECT_EQ(JuminCheckDigit("123"), kJuminWrongLength) << "no check digit to read";
}

TEST(TfrmVerify, TypingTakesDigitsAndBackspaceOnly)
{
    TfrmVerify dialog;
    // Only the digits 9,0,0,1,0,1 are kept, and the six-character limit then drops the final 2.
    QTest::keyClicks(dialog.EditJumin01(), "9a0-01 01x2");
    EXPECT_EQ(dialog.EditJumin01()->text(), "900101") << "six characters at most";
    QTest::keyClick(dialog.EditJumin01(), Qt::Key_Backspace);
    EXPECT_EQ(dialog.EditJumin01()->text(), "90010");
    // The second field keeps seven of the eight digits, so the final 9 is lost.
    QTest::keyClicks(dialog.EditJumin02(), "12345689");
    EXPECT_EQ(dialog.EditJumin02()->text(), "1234568");
    // Backspace left five digits in the first field, so the joined twelve digits fail on length.
    EXPECT_EQ(dialog.Number(), "900101234568");
    EXPECT_EQ(VerifyJumin(dialog.Number().toStdString()), kJuminWrongLength);
}

TEST(TfrmVerify, TabMovesToTheSecondFieldAndEnterConfirms)
{
    TfrmVerify dialog;
    dialog.show();
    // Focus only moves inside an active window, so the Tab check depends on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.EditJumin01()->setFocus();
    QTest::keyClicks(dialog.EditJumin01(), "900101");
    QTest::keyClick(dialog.EditJumin01(), Qt::Key_Tab);
    EXPECT_TRUE(dialog.EditJumin02()->hasFocus());
    // Typing into whatever has focus confirms that Tab really moved it.
    QTest::keyClicks(QApplication::focusWidget(), "1234568");
    EXPECT_EQ(dialog.Number(), "9001011234568");
    QTest::keyClick(dialog.EditJumin02(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(TfrmVerify, PastedLettersAreCaughtByTheCheck)
{
    TfrmVerify dialog;
    QApplication::clipboard()->setText("90a101");
    dialog.EditJumin01()->paste();
    dialog.EditJumin02()->setText("1234568");
    // The pasted letter survives into Number(), and the check reports it.
    EXPECT_EQ(VerifyJumin(dialog.Number().toStdString()), kJuminNotDigit);
}

} // namespace
} // namespace lodgeview
