/*
 * Builds the borderless sync window, with controls at fixed places converted from dialog units,
 * and feeds it the sync's progress. Each report only stores the latest counts and file state and
 * starts a single-shot 25 ms timer; ShowProgress then copies that state into the labels and bars,
 * so a burst of reports becomes one repaint. ShowCentred sizes and places the window by its
 * background picture, which paintEvent draws instead of the default painting.
 */
#include "adsync/LogoDlg.h"

#include "player/widgets/DragAnywhere.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace lodgeview {
namespace {

// The window's controls were laid out in dialog units of its 9-point font: 7 × 14 pixels per
// 4 × 8 units.
QRect DialogUnits(int x, int y, int w, int h) { return QRect(x * 7 / 4, y * 14 / 8, w * 7 / 4, h * 14 / 8); }

const QColor kInk(236, 240, 246);

QLabel* Text(QWidget* parent, const char* id, const QRect& place)
{
    auto* label = new QLabel(parent);
    label->setObjectName(id);
    label->setGeometry(place);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kInk);
    label->setPalette(palette);
    return label;
}

// A range of 0 … 1 at value 0 shows an empty bar, not a busy indicator, until the first report.
QProgressBar* Bar(QWidget* parent, const char* id, const QRect& place)
{
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(id);
    bar->setGeometry(place);
    bar->setTextVisible(false);
    bar->setRange(0, 1);
    bar->setValue(0);
    return bar;
}

// The about box of the context menu.
class CAboutDlg final : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent) : QDialog(parent)
    {
        setWindowTitle(QStringLiteral("Logo 정보"));
        auto* layout = new QVBoxLayout(this);
        auto* line = new QHBoxLayout;
        auto* icon = new QLabel(this);
        icon->setPixmap(QPixmap(QStringLiteral(":/ovlsync/icon.png")));
        line->addWidget(icon);
        line->addWidget(new QLabel(QStringLiteral("Logo, 버전 1.0"), this), 1);
        layout->addLayout(line);
        auto* ok = new QPushButton(QStringLiteral("확인"), this);
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        layout->addWidget(ok, 0, Qt::AlignRight);
    }
};

} // namespace

QPoint CentredPlace(const QSize& fullScreen, const QSize& window)
{
    return QPoint(fullScreen.width() / 2 - window.width() / 2, fullScreen.height() / 2 - window.height() / 2);
}

CLogoDlg::CLogoDlg(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint), background_(QStringLiteral(":/ovlsync/background.bmp"))
{
    new DragAnywhere(*this);
    setWindowIcon(QIcon(QStringLiteral(":/ovlsync/icon.png")));
    // 267 × 124 units make 467 × 217 pixels, the size kept when the background picture cannot be
    // loaded.
    resize(DialogUnits(0, 0, 267, 124).size());
    totalCount_ = Text(this, "IDC_TOTAL_COUNT", DialogUnits(12, 44, 240, 8));
    totalProgress_ = Bar(this, "IDC_TOTAL_PROGRESS", DialogUnits(9, 57, 246, 9));
    fileName_ = Text(this, "IDC_FILE_NAME", DialogUnits(12, 71, 240, 8));
    fileProgress_ = Bar(this, "IDC_FILE_PROGRESS", DialogUnits(9, 83, 246, 9));
    testDownload_ = new QPushButton(QStringLiteral("다운"), this);
    testDownload_->setObjectName("IDC_TEST_DOWNLOAD");
    testDownload_->setGeometry(DialogUnits(121, 93, 50, 14));
    // Not auto-default, so the hidden button never becomes the dialog's default for Enter.
    testDownload_->setAutoDefault(false);
    testDownload_->hide();
    connect(testDownload_, &QPushButton::clicked, this, &CLogoDlg::TestCommand);
    showTimer_.setSingleShot(true);
    showTimer_.setInterval(25);
    connect(&showTimer_, &QTimer::timeout, this, &CLogoDlg::ShowProgress);
}

void CLogoDlg::ShowCentred()
{
    if (!background_.isNull()) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        // Without a primary screen, a 1024 × 768 area is assumed.
        const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
        setFixedSize(background_.size());
        // Taking a caption's height off the area's height moves the window up by half a caption:
        // for an area 740 high, a caption of 28 and a picture 195 high, y is 712 / 2 − 195 / 2 =
        // 259.
        move(area.topLeft() + CentredPlace(QSize(area.width(), area.height() - caption), background_.size()));
    }
    show();
}

void CLogoDlg::OnSyncProgress(int kind, int value)
{
    if (kind == 0)
        total_ = value;
    else if (kind == 1)
        finished_ = value;
    // A running timer is left alone, because restarting it on each report would put off the
    // display for as long as reports keep coming.
    if (!showTimer_.isActive())
        showTimer_.start();
}

void CLogoDlg::OnFileProgress(const QString& name, int size, int written)
{
    file_ = FileState{name, size, written};
    if (!showTimer_.isActive())
        showTimer_.start();
}

void CLogoDlg::ShowProgress()
{
    // A range of 0 … 0 would turn a bar into a busy indicator.
    totalProgress_->setRange(0, std::max(total_, 1));
    // Before the first kind 1 report, the count label stays blank and the bar empty.
    if (finished_) {
        // Finished 3 of 12 shows "[ 3/12]".
        totalCount_->setText(QString::asprintf("[%2d/%2d]", *finished_, total_));
        totalProgress_->setValue(*finished_);
    }
    if (file_) {
        fileName_->setText(file_->name);
        fileProgress_->setRange(0, std::max(file_->size, 1));
        // QProgressBar ignores a value beyond its range, so a written count past size is clamped
        // to show a full bar.
        fileProgress_->setValue(std::min(file_->written, fileProgress_->maximum()));
    }
}

void CLogoDlg::paintEvent(QPaintEvent* event)
{
    if (background_.isNull()) {
        QDialog::paintEvent(event);
        return;
    }
    QPainter(this).drawPixmap(0, 0, background_);
}

void CLogoDlg::keyPressEvent(QKeyEvent* event)
{
    // Return and keypad Enter accept directly; every other key, Escape included, goes to QDialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        accept();
    else
        QDialog::keyPressEvent(event);
}

void CLogoDlg::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    // The about box is modal and lives only while exec runs.
    menu.addAction(QStringLiteral("Logo 정보(&A)..."), this, [this] { CAboutDlg(this).exec(); });
    menu.exec(event->globalPos());
}

} // namespace lodgeview
