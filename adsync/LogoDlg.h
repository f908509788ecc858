#pragma once
// The sync window: borderless, over its background picture, with the overall count and bar and
// the current file's name and bar. It only shows what it is told; dragging it by any point
// moves it; Escape or Enter ends it (QDialog::finished), as does closing it. The context menu
// holds the about box. A hidden button "다운" raises TestCommand when clicked from code.
#include <QDialog>
#include <QPixmap>
#include <QTimer>

#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace lodgeview {

// The top left corner of a window of the given size centred on the full-screen area, each half
// rounded toward zero: for 1024 × 712 and 464 × 195, (280, 259).
QPoint CentredPlace(const QSize& fullScreen, const QSize& window);

class CLogoDlg final : public QDialog {
    Q_OBJECT
public:
    explicit CLogoDlg(QWidget* parent = nullptr);

    // Sizes the window to its background picture, places it centred on the primary screen's
    // area less the taskbar and one caption bar, and shows it.
    void ShowCentred();

    // kind 0: the overall bar's range is 0 … value; kind 1: file number value has finished:
    // "[%2d/%2d]" with value and the range's end, and the bar at value. The widgets show the
    // latest state within 25 ms: a sync of small files reports hundreds of times a second, and
    // painting every report costs more than fetching a small file.
    void OnSyncProgress(int kind, int value);
    void OnFileProgress(const QString& name, int size, int written);

signals:
    void TestCommand();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct FileState {
        QString name;
        int size = 0;
        int written = 0;
    };
    void ShowProgress();

    QPixmap background_;
    QLabel* totalCount_;
    QProgressBar* totalProgress_;
    QLabel* fileName_;
    QProgressBar* fileProgress_;
    QPushButton* testDownload_;
    int total_ = 0;
    std::optional<int> finished_;
    std::optional<FileState> file_;
    QTimer showTimer_;
};

} // namespace lodgeview
