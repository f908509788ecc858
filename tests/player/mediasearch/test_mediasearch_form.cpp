// The search pane offscreen: the list restored at start, a search over a fixture root with the
// search panel showing the examined path, and the play button opening the selected row.
#include "player/mediasearch/MediaSearchForm.h"
#include "player/widgets/ImageButton.h"

#include "MediaFixture.h"
#include "SpinEventLoop.h"

#include <QIcon>
#include <QLabel>
#include <QTableView>
#include <gtest/gtest.h>

namespace lodgeview {
namespace {

class MediaSearchFormTest : public ::testing::Test {
protected:
    MediaSearchFormTest()
    {
        dm.AppPath = app.path().string() + "/";
        dm.VideoExtList = fixture.extensions;
    }
    // Warnings, the search scope and document opening are redirected right after construction, so
    // searching and playing stay inside the fixture and the recorded lists.
    TfrmMediaSearch& Pane()
    {
        if (!pane) {
            pane = std::make_unique<TfrmMediaSearch>(dm);
            pane->showWarning = [this](const QString& text) { warnings.push_back(text.toStdString()); };
            pane->Search().scope = [this] { return fixture.Scope(); };
            pane->Search().open.openDocument = [this](const std::string& path) { opened.push_back(path); };
        }
        return *pane;
    }
    // The list is found by its object name. Cell reads the display text of one model index.
    QTableView& List() { return *Pane().findChild<QTableView*>("lvFileList"); }
    QString Cell(int row, int column) { return List().model()->index(row, column).data().toString(); }

    test::TempFolder app;
    test::MediaFixture fixture;
    TDM dm;
    std::unique_ptr<TfrmMediaSearch> pane;
    std::vector<std::string> warnings, opened;
};

TEST_F(MediaSearchFormTest, RestoresTheListAtStart)
{
    app.Put("MediaSearch.dat", "2,2\r\ncw 0,280\r\ncw 1,100\r\n0,0,0,/media/영화.avi\r\n1,0,-1,1.50Mbyte\r\n0,1,1,/b.mkv\r\n");
    // This first Pane() call builds the pane, which reads the file written just above.
    QTableView& list = List();
    ASSERT_EQ(list.model()->rowCount(), 2);
    EXPECT_EQ(Cell(0, 0), QString::fromUtf8("/media/영화.avi"));
    EXPECT_EQ(Cell(0, 1), "1.50Mbyte");
    EXPECT_EQ(list.columnWidth(0), 280);
    EXPECT_EQ(list.model()->headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("파일명"));
    EXPECT_EQ(list.model()->headerData(1, Qt::Horizontal).toString(), QString::fromUtf8("사이즈"));
    // The files are gone: they get the plain file icon.
    EXPECT_FALSE(qvariant_cast<QIcon>(list.model()->index(0, 0).data(Qt::DecorationRole)).isNull());
    // The list and the search button are pinned to exact pixel rectangles, so a layout change
    // shows up here.
    EXPECT_EQ(list.geometry(), QRect(0, 0, 345, 434));
    EXPECT_EQ(Pane().findChild<TImageButton*>("btnMediaSearch")->geometry(), QRect(113, 441, 100, 32));
}

TEST_F(MediaSearchFormTest, SearchFillsTheListAndPlaysTheSelectedRow)
{
    Pane().Search().limits.batchInterval = std::chrono::milliseconds(0);
    // The click is emitted directly, not sent as mouse events. While searching, the panel shows
    // and the list is disabled.
    emit Pane().findChild<TImageButton*>("btnMediaSearch")->clicked();
    QWidget* panel = Pane().findChild<QWidget*>("pnSearching");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isHidden());
    EXPECT_FALSE(List().isEnabled());
    ASSERT_TRUE(test::SpinUntil([this] { return !Pane().Search().Searching(); }));

    EXPECT_TRUE(panel->isHidden());
    EXPECT_TRUE(List().isEnabled());
    EXPECT_EQ(List().model()->rowCount(), static_cast<int>(fixture.Expected().size()));
    const QString examined = Pane().findChild<QLabel*>("lblFileName")->text();
    // The label holds a path the walk examined, so it contains the fixture folder's name.
    EXPECT_TRUE(examined.contains(QString::fromStdString(fixture.temp.path().filename().string()))) << examined.toStdString();

    // With no row selected, play opens nothing. After selectRow(2), it opens that row's caption,
    // taken from Search().List(), so the view's and the list's row order must agree.
    emit Pane().findChild<TImageButton*>("btnMediaPlay")->clicked();
    EXPECT_TRUE(opened.empty());
    List().selectRow(2);
    emit Pane().findChild<TImageButton*>("btnMediaPlay")->clicked();
    EXPECT_EQ(opened, std::vector<std::string>{Pane().Search().List().rows[2].caption});
    EXPECT_TRUE(warnings.empty());
}

} // namespace
} // namespace lodgeview
