// The settings editor driven through its widgets (offscreen): what it shows, the editor's
// commit rules, what Save writes and in which order, a failed save, closing and dragging.
#include "player/config/IniFile.h"
#include "player/widgets/HoverButton.h"
#include "setuppanel/SetupPanelDlg.h"

#include "TempFolder.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

namespace lodgeview {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// One value per settings row, in CRLF-ended sections; the tests expect each one shown behind two
// blanks.
const std::string kIni = "[HTTP]\r\nPORT=8080\r\n[PLAYER]\r\nCACHE_TIME=1200\r\n[SERVER]\r\nPORT=9100\r\nIP=127.0.0.10\r\n"
                         "[SEARCH]\r\nVIDEO_EXT=avi,mp4\r\n[VIDEO]\r\nRATIO=16:9\r\n";

// Each test gets its own temporary folder and a dialog opened on File(), whether or not that file
// exists. Warnings are collected in a list instead of being shown, so a failed save can be
// checked.
class SetupPanel : public ::testing::Test {
protected:
    // Opens the window on NGTV.INI holding `ini`, or on no file at all.
    void Open(const std::optional<std::string>& ini)
    {
        if (ini)
            folder.Put("NGTV.INI", *ini);
        dialog = std::make_unique<CSetupPanelDlg>(File());
        // Replaced before show(), so every warning raised while the test runs lands in warnings.
        dialog->showWarning = [this](const QString& text) { warnings << text; };
        dialog->show();
        // Waiting for exposure makes the later geometry, visibility and click checks act on a
        // mapped window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    std::string File() const { return folder.Path("NGTV.INI"); }

    // Widgets are found by their numeric object names. 1000 to 1005 are the row labels, 1006 to
    // 1011 the matching value buttons, 1012 Save, 1013 Close and 2002 the line editor, e.g. label
    // 1003 opens value 1009.
    CHoverButton* Button(int id) const { return dialog->findChild<CHoverButton*>(QString::number(id)); }
    QLineEdit* Editor() const { return dialog->findChild<QLineEdit*>("2002"); }
    QString Caption(int id) const { return Button(id)->text(); }
    void Click(int id) const { QTest::mouseClick(Button(id), Qt::LeftButton, {}, QPoint(4, 4)); }
    // Replaces the editor's text by typing.
    void Type(const QString& text) const
    {
        // Selecting all first makes the typed keys replace the whole text, including the two
        // blanks the editor opens with.
        Editor()->selectAll();
        QTest::keyClicks(Editor(), text);
    }
    // Value button ids of the rows whose value button is hidden.
    std::vector<int> HiddenValues() const
    {
        std::vector<int> hidden;
        // Ids are listed in kSetupRows order, so tests can compare the result as a vector.
        for (const SetupRow& row : kSetupRows) {
            if (!Button(row.valueId)->isVisible())
                hidden.push_back(row.valueId);
        }
        return hidden;
    }

    const TempFolder folder;
    std::unique_ptr<CSetupPanelDlg> dialog;
    QStringList warnings;
};

TEST_F(SetupPanel, ShowsTheSixValuesBehindTwoBlanksInABorderlessCentredWindow)
{
    Open(kIni);
    EXPECT_EQ(dialog->size(), QSize(239, 290));
    EXPECT_TRUE(dialog->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(dialog->windowTitle(), "Config");
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    // Centred in the screen's available area: 239 / 2 rounds down to 119 and 290 / 2 is 145.
    EXPECT_EQ(dialog->pos(), QPoint(work.left() + work.width() / 2 - 119, work.top() + work.height() / 2 - 145));

    const QStringList labels{"PORT", "CACHE", "PORT", "IP", "VIDEO_EXT", "RATIO"};
    const QStringList values{"  8080", "  1200", "  9100", "  127.0.0.10", "  avi,mp4", "  16:9"};
    for (std::size_t row = 0; row < kSetupRows.size(); ++row) {
        EXPECT_EQ(Caption(kSetupRows[row].labelId), labels[int(row)]);
        EXPECT_EQ(Caption(kSetupRows[row].valueId), values[int(row)]);
    }
    // The template's places, each button one frame of its strip.
    EXPECT_EQ(Button(1000)->geometry(), QRect(11, 47, 68, 21));
    // 1011 is the last row's value button, at y 249; 1012 and 1013 sit in the top strip.
    EXPECT_EQ(Button(1011)->geometry(), QRect(79, 249, 147, 21));
    EXPECT_EQ(Button(1012)->geometry(), QRect(159, 6, 20, 20));
    EXPECT_EQ(Button(1013)->geometry(), QRect(191, 8, 41, 15));
    EXPECT_EQ(Button(1012)->toolTip(), QString::fromUtf8("저장"));
    EXPECT_FALSE(Editor()->isVisible());
}

TEST_F(SetupPanel, TheEditorCommitsOnEnterOrALabelClick)
{
    Open(kIni);
    Click(1000);
    // Opening a row hides only that row's value button and lays the editor exactly over it.
    EXPECT_EQ(HiddenValues(), std::vector<int>{1006});
    EXPECT_TRUE(Editor()->isVisible());
    EXPECT_EQ(Editor()->geometry(), Button(1006)->geometry());
    EXPECT_EQ(Editor()->text(), "  8080");
    EXPECT_EQ(dialog->focusWidget(), Editor());

    // Four leading blanks are typed; the commit drops leading white space and puts back exactly
    // two, which gives "  1200".
    Type("    1200");
    QTest::keyClick(Editor(), Qt::Key_Return);
    EXPECT_EQ(Caption(1006), "  1200") << "exactly two blanks";
    EXPECT_TRUE(HiddenValues().empty());
    EXPECT_FALSE(Editor()->isVisible());

    // Editing row 1, a click on row 4's label commits row 1 and opens row 4.
    Click(1000);
    // With everything selected, "7" replaces the text and is committed as "  7" when row 4's label
    // is clicked.
    Type("7");
    Click(1003);
    EXPECT_EQ(Caption(1006), "  7");
    EXPECT_EQ(HiddenValues(), std::vector<int>{1009});
    EXPECT_EQ(Editor()->text(), "  127.0.0.10");

    // Row 4's own label commits it and ends editing.
    Type("127.0.0.11");
    Click(1003);
    EXPECT_EQ(Caption(1009), "  127.0.0.11");
    EXPECT_TRUE(HiddenValues().empty());
    EXPECT_FALSE(Editor()->isVisible());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(SetupPanel, SaveWritesTheChangedCaptionsInItsOrderAndCreatesTheFile)
{
    // With no file every value caption is just the two blanks, and a Save with nothing changed
    // must not create the file.
    Open(std::nullopt);
    EXPECT_EQ(Caption(1006), "  ");
    Click(1012);
    EXPECT_FALSE(fs::exists(File())) << "nothing changed, nothing written";
    for (const auto& [label, text] : {std::pair{1000, "8080"}, {1001, "1500"}, {1003, "10.0.0.1"}, {1005, "4:3"}}) {
        Click(label);
        Type(text);
        QTest::keyClick(Editor(), Qt::Key_Return);
    }
    // Row 4 is left open in the editor. Save does not commit it, and both the window and the
    // editor stay open.
    Click(1004);
    Type("mkv"); // still open in the editor: not saved
    Click(1012);

    // Only changed keys are written; 1001 stands for CACHE_TIME under PLAYER. The sections come in
    // the reverse of the commit order.
    EXPECT_EQ(folder.Get("NGTV.INI"),
              "[VIDEO]\r\nRATIO=4:3\r\n[SERVER]\r\nIP=10.0.0.1\r\n[PLAYER]\r\nCACHE_TIME=1500\r\n[HTTP]\r\nPORT=8080\r\n");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(Editor()->isVisible());
    EXPECT_TRUE(warnings.isEmpty());
}

// Values the technician left alone are not written back: what the server finder (or anyone)
// wrote while the window was open stays, also at a second save.
TEST_F(SetupPanel, SaveKeepsWhatOthersWroteMeanwhile)
{
    Open(kIni);
    Click(1000);
    Type("8081");
    QTest::keyClick(Editor(), Qt::Key_Return);
    // An outside write to a row the window did not edit; Save must write only HTTP PORT and leave
    // this IP alone.
    WriteIniText(File(), "SERVER", "IP", "127.0.0.99");
    Click(1012);
    EXPECT_EQ(ReadIniText(File(), "HTTP", "PORT", ""), "8081");
    EXPECT_EQ(ReadIniText(File(), "SERVER", "IP", ""), "127.0.0.99");

    // After the first save, 8081 counts as unchanged, so a second save with no new edits leaves
    // both outside writes byte for byte.
    WriteIniText(File(), "HTTP", "PORT", "9000");
    WriteIniText(File(), "SERVER", "IP", "127.0.0.100");
    const std::string before = folder.Get("NGTV.INI");
    Click(1012);
    EXPECT_EQ(folder.Get("NGTV.INI"), before) << "saved once, 8081 is no change any more";
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(SetupPanel, ALongValueSavedUnchangedIsKeptWhole)
{
    // "avi" followed by 300 x characters, 303 characters in all.
    const std::string extensions = "avi" + std::string(300, 'x');
    Open("[SEARCH]\r\nVIDEO_EXT=" + extensions + "\r\n");
    EXPECT_EQ(Caption(1010).toStdString(), "  " + extensions);
    Click(1004);
    // The second click on the same label commits the row unchanged; the saved value must still be
    // all 303 characters.
    Click(1004);
    Click(1012);
    EXPECT_EQ(ReadIniText(File(), "SEARCH", "VIDEO_EXT", "", std::string::npos), extensions);
}

TEST_F(SetupPanel, AFailedSaveIsReportedAndTheFileKept)
{
    Open(kIni);
    // A read-only file (0444) makes Save fail: exactly one warning naming the file is expected,
    // and the content must stay kIni.
    fs::permissions(File(), fs::perms(0444));
    Click(1000);
    Type("8081");
    QTest::keyClick(Editor(), Qt::Key_Return);
    Click(1012);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(QString::fromUtf8("설정을 저장하지 못했습니다.\n")));
    EXPECT_TRUE(warnings[0].contains(QString::fromStdString(File())));
    EXPECT_EQ(folder.Get("NGTV.INI"), kIni);
}

TEST_F(SetupPanel, EscapeAndCloseEndWithoutSaving)
{
    // Each pass builds a new dialog on a rewritten kIni; an edit committed with Enter must still
    // not reach the file, and result() must be 0.
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "Close");
        Open(kIni);
        Click(1000);
        Type("1");
        QTest::keyClick(Editor(), Qt::Key_Return);
        if (escape)
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
        else
            Click(1013);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), 0);
        EXPECT_EQ(folder.Get("NGTV.INI"), kIni);
    }
}

TEST_F(SetupPanel, DraggedByAnyFreePoint)
{
    Open(kIni);
    const QPoint before = dialog->pos();
    // The press at (120, 280) is on a free part of the window; moving by (30, 20) must move the
    // window by the same offset.
    QTest::mousePress(dialog.get(), Qt::LeftButton, {}, QPoint(120, 280));
    QTest::mouseMove(dialog.get(), QPoint(150, 300));
    QTest::mouseRelease(dialog.get(), Qt::LeftButton, {}, QPoint(150, 300));
    EXPECT_EQ(dialog->pos(), before + QPoint(30, 20));
}

} // namespace
} // namespace lodgeview
