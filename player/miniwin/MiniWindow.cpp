/*
 * Builds the mini window as a fixed column of three panels: the banner browser, a row of image
 * buttons, and the poster browser. A button press goes out through OnControlClick with that
 * button's tag. Which buttons show, and which pictures they load, depends on the data module's
 * CartoonEnabled. PlaceInCorner keeps the window in the bottom-right corner of the primary screen,
 * both at construction and whenever the frame watch calls back. Each show reloads both banner
 * pages and slides the window up into that corner.
 */
#include "player/miniwin/MiniWindow.h"

#include "player/startup/StartupCheck.h"
#include "player/widgets/ImageButton.h"
#include "player/widgets/PanelColour.h"
#include "player/widgets/WindowFrame.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

namespace lodgeview {
namespace {

// A fixed-width panel of the given height whose stylesheet background is chosen by its object
// name; WA_StyledBackground is what lets a plain QWidget paint that background. Its horizontal
// layout keeps `border` pixels free on every side.
QWidget* Panel(QWidget* parent, const char* name, int height, int border)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    panel->setFixedSize(TfrmMiniWin::kWidth, height);
    panel->setStyleSheet(PanelBackgroundRule(name));
    panel->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(border, border, border, border);
    layout->setSpacing(0);
    return panel;
}

} // namespace

// CustomizeWindowHint with only WindowTitleHint gives a title bar with no close or minimise
// buttons. With the banner present, the panels stack to 59 + 53 + 146 = 258 pixels, which is
// kHeight.
TfrmMiniWin::TfrmMiniWin(const TDM& dm, BrowserPane webScrPos, BrowserPane wbNotifyBody, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), dm_(dm), webScrPos_(webScrPos),
      wbNotifyBody_(wbNotifyBody)
{
    setObjectName("TfrmMiniWin");
    setWindowTitle("Lodgeview TV");
    setFixedSize(kWidth, kHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    if (webScrPos_.widget) {
        webScrPos_.widget->setParent(this);
        webScrPos_.widget->setFixedSize(kWidth, 59);
        column->addWidget(webScrPos_.widget);
    }
    QWidget* buttons = Panel(this, "dxContainer1", 53, 0);
    btnMovie_ = new TImageButton(buttons);
    btnCari_ = new TImageButton(buttons);
    btnLuck_ = new TImageButton(buttons);
    const struct {
        TImageButton* button;
        const char* name;
        int width;
    } buttonLooks[] = {{btnMovie_, "btnMovie", 115}, {btnCari_, "btnCari", 115}, {btnLuck_, "btnLuck", 77}};
    for (int tag = 0; tag < 3; ++tag) {
        TImageButton* button = buttonLooks[tag].button;
        button->setObjectName(buttonLooks[tag].name);
        button->SetTag(tag);
        button->setFixedSize(buttonLooks[tag].width, 53);
        button->setCursor(Qt::PointingHandCursor);
        // Each lambda captures its own tag, so a press of btnCari_ reports 1.
        connect(button, &TImageButton::clicked, this, [this, tag] {
            if (OnControlClick)
                OnControlClick(tag);
        });
        buttons->layout()->addWidget(button);
    }
    // With the cartoon button, the two visible buttons take 115 + 115 = 230 of the 232 pixels; the
    // stretch takes the rest, so the buttons stay at the left.
    static_cast<QHBoxLayout*>(buttons->layout())->addStretch();
    // btnLuck_ stays hidden in both branches; only its pictures are loaded.
    btnLuck_->hide();
    if (dm_.CartoonEnabled) {
        LoadButton(*btnMovie_, "mini_01_%1.bmp");
        LoadButton(*btnCari_, "mini_02_%1.bmp");
        LoadButton(*btnLuck_, "mini_03_%1.bmp");
    } else {
        // Alone, the movie button spans 230 pixels and uses a wide picture of its own.
        btnMovie_->setFixedWidth(230);
        LoadButton(*btnMovie_, "mini_01_only_%1.bmp");
        btnCari_->hide();
    }
    column->addWidget(buttons);

    QWidget* poster = Panel(this, "contPoster", 146, 4);
    if (wbNotifyBody_.widget)
        poster->layout()->addWidget(wbNotifyBody_.widget);
    column->addWidget(poster);

    slide_ = new QPropertyAnimation(this, "pos", this);
    slide_->setDuration(100);
    PlaceInCorner();
    new FrameWatch(*this, [this] { PlaceInCorner(); });
}

void TfrmMiniWin::PlaceInCorner()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QMargins frame = FrameMargins(*this);
    // A QRect's bottom() is its last row, so + 1 gives the edge just below the work area. Example:
    // a 1920-wide screen whose work area ends at row 1039, with an outer size of 240 × 290, puts
    // the frame at (1680, 750).
    corner_ = Placement(screen->geometry().width(), screen->availableGeometry().bottom() + 1, size().grownBy(frame));
    // A slide under way ends in the corner as it is now known.
    if (slide_->state() == QAbstractAnimation::Running)
        slide_->setEndValue(corner_);
    else
        move(corner_);
}

void TfrmMiniWin::LoadButton(TImageButton& button, const QString& pattern)
{
    // A missing file leaves that picture as it was.
    const QString folder = QString::fromStdString(dm_.AppPath) + "Images/";
    // With the pattern mini_01_%1.bmp, the pressed and hover picture is mini_01_2.bmp and the
    // normal one is mini_01_1.bmp.
    const QString active = folder + pattern.arg(2), normal = folder + pattern.arg(1);
    if (QFileInfo::exists(active)) {
        button.SetPictureDown(QPixmap(active));
        button.SetPictureOver(QPixmap(active));
    }
    if (QFileInfo::exists(normal))
        button.SetPictureUp(QPixmap(normal));
}

void TfrmMiniWin::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Both pages are loaded again on every show, from the server page under /ZUVU_MS/.
    const std::string base = dm_.ServerPage("/ZUVU_MS/");
    if (webScrPos_.browser)
        webScrPos_.browser->Navigate(base + "redirect.do?id_ban=21");
    if (wbNotifyBody_.browser)
        wbNotifyBody_.browser->Navigate(base + "redirect.do?id_ban=22");
    setWindowTitle(QString::fromStdString(MainCaption(dm_.SiteName)));

    // Slides up into its corner in 100 ms.
    slide_->stop();
    // The start lies one window height below the corner, so the window rises from the work area's
    // bottom edge; stop() first means a show during a slide restarts it.
    slide_->setStartValue(corner_ + QPoint(0, height()));
    slide_->setEndValue(corner_);
    slide_->start();
}

void TfrmMiniWin::closeEvent(QCloseEvent* event)
{
    // Ignoring the close keeps the window and its browsers alive; the window is only hidden and
    // can be shown again.
    event->ignore();
    hide();
}

} // namespace lodgeview
