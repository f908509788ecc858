/*
 * Lays out a row with a bold title label and five image buttons. Each button emits ButtonClick
 * with its own enum value. buttons_ is filled in the constructor at each button's enum index, so
 * ButtonOf and the maximise updates index it by Button. An event filter on the window keeps the
 * label on the window's title and swaps the maximise picture between max and restore. Moving the
 * window is left to a DragAnywhere that uses this bar as its handle.
 */
#include "player/widgets/CaptionBar.h"

#include "player/widgets/DragAnywhere.h"
#include "player/widgets/ImageButton.h"
#include "player/widgets/PanelColour.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace lodgeview {

TCaptionBar::TCaptionBar(QWidget& window, const QString& imageFolder)
    : QWidget(&window), window_(window), imageFolder_(imageFolder)
{
    setObjectName("pnCaption");
    setFixedHeight(kHeight);
    // The rules select by object name; WA_StyledBackground is what lets a plain QWidget paint the
    // background of its style sheet.
    setStyleSheet(PanelBackgroundRule("pnCaption") + " #lblCaption { color: rgb(230, 230, 230); }");
    setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 6, 0);
    row->setSpacing(2);
    lblCaption_ = new QLabel(this);
    lblCaption_->setObjectName("lblCaption");
    QFont font = lblCaption_->font();
    font.setBold(true);
    lblCaption_->setFont(font);
    // Presses on the title belong to the bar, which drags the window.
    lblCaption_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(lblCaption_, 1);

    // Each entry is stored at buttons_[b.button], so the table's order does not matter; picture
    // names expand to caption_<picture>_1.bmp and _2.bmp.
    const struct {
        Button button;
        const char* name;
        const char* picture;
        const char* hint;
    } buttons[] = {{Minimize, "btnMinimize", "min", "최소화"},
                   {Maximize, "btnMaximize", "max", "최대화"},
                   {RollUp, "btnRollUp", "rollup", "말아 올리기"},
                   {MinimizeToTray, "btnMinimizeToTray", "tray", "트레이로"},
                   {Close, "btnClose", "close", "닫기"}};
    for (const auto& b : buttons) {
        auto* button = new TImageButton(this);
        button->setObjectName(b.name);
        button->setFixedSize(kButtonSize, kButtonSize);
        button->setToolTip(QString::fromUtf8(b.hint));
        SetPictures(*button, b.picture);
        // which copies the enum value, so each lambda reports its own button rather than the
        // loop's last one.
        connect(button, &TImageButton::clicked, this, [this, which = b.button] { emit ButtonClick(which); });
        row->addWidget(button);
        buttons_[b.button] = button;
    }
    // The drag helper is parented to this bar, its handle, and is deleted with it.
    new DragAnywhere(window, this);
    window.installEventFilter(this);
    // Only later title changes arrive through the filter, so the current title is copied here.
    lblCaption_->setText(window.windowTitle());
}

void TCaptionBar::SetPictures(TImageButton& button, const QString& name)
{
    const QPixmap normal(imageFolder_ + "caption_" + name + "_1.bmp"), over(imageFolder_ + "caption_" + name + "_2.bmp");
    button.SetPictureUp(normal);
    button.SetPictureOver(over);
    // The pressed state reuses the pointer-over picture; there is no third file.
    button.SetPictureDown(over);
}

void TCaptionBar::SetMaximizeAllowed(bool allowed)
{
    maximizeAllowed_ = allowed;
    buttons_[Maximize]->setVisible(allowed);
}

QString TCaptionBar::Title() const { return lblCaption_->text(); }

void TCaptionBar::ShowWindowState()
{
    const bool maximized = window_.isMaximized();
    // When maximised the button shows caption_restore_1.bmp, otherwise caption_max_1.bmp.
    SetPictures(*buttons_[Maximize], maximized ? "restore" : "max");
    buttons_[Maximize]->setToolTip(QString::fromUtf8(maximized ? "이전 크기로" : "최대화"));
}

bool TCaptionBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &window_) {
        if (event->type() == QEvent::WindowTitleChange)
            lblCaption_->setText(window_.windowTitle());
        else if (event->type() == QEvent::WindowStateChange)
            ShowWindowState();
    }
    return QWidget::eventFilter(watched, event);
}

void TCaptionBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click sends the same signal as the maximise button, and the window decides what it
    // does; with maximise off, nothing is sent.
    if (event->button() == Qt::LeftButton && maximizeAllowed_)
        emit ButtonClick(Maximize);
}

} // namespace lodgeview
