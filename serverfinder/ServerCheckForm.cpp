/*
 * Builds the search window, with an animation cut from an image strip above a fixed-height label,
 * centred on the primary screen. ShowMessage, CloseWindow and EndProgram carry out what
 * ServerSearch asks. showEvent and closeEvent turn the first show and the closing into the Shown
 * and Closing signals. Closing is emitted before QCoreApplication::exit, so connected handlers run
 * while the program is still up.
 */
#include "serverfinder/ServerCheckForm.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace lodgeview::serverfinder {
namespace {

// Plays the frames of a strip in a loop, each stretched over the whole widget.
class FrameAnimation final : public QWidget {
public:
    FrameAnimation(const QImage& strip, int frameWidth, QWidget* parent) : QWidget(parent)
    {
        // Only whole frames are cut. A 600-pixel strip with 245-pixel frames gives frames at x = 0
        // and 245, and the last 110 pixels are dropped. A missing image has width 0 and gives no
        // frames.
        for (int x = 0; x + frameWidth <= strip.width(); x += frameWidth)
            frames_.push_back(strip.copy(x, 0, frameWidth, strip.height()));
        connect(&timer_, &QTimer::timeout, this, [this] {
            // The modulo wraps to the first frame. The timer is started only for more than one
            // frame, so this never runs with zero frames.
            frame_ = (frame_ + 1) % frames_.size();
            update();
        });
        if (frames_.size() > 1)
            timer_.start(100);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (frames_.empty())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Drawing into rect() stretches the frame over the whole widget, whatever its size.
        painter.drawImage(rect(), frames_[frame_]);
    }

private:
    std::vector<QImage> frames_;
    std::size_t frame_ = 0;
    QTimer timer_;
};

} // namespace

TfrmServerCheck::TfrmServerCheck(const std::string& appPath)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName("TfrmServerCheck");
    setWindowTitle(QString::fromUtf8("서버 검색"));
    setFixedSize(kClientWidth, kClientHeight);

    const QImage strip(QString::fromStdString(appPath + "Images/search_anim.png"));
    auto* JvGIFAnimator1 = new FrameAnimation(strip, kClientWidth, this);
    JvGIFAnimator1->setObjectName("JvGIFAnimator1");
    auto* Label1 = new QLabel(QString::fromUtf8("서버를 검색중입니다. 잠시만 기다리세요"), this);
    Label1->setObjectName("Label1");
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFixedHeight(kLabelHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(JvGIFAnimator1, 1);
    layout->addWidget(Label1);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmServerCheck::ShowMessage(const std::string& text, Icon icon)
{
    // The box gets this window as parent only while it is visible. A message from before the first
    // show, such as the port error at creation, stands alone.
    QMessageBox box(icon == Icon::Error ? QMessageBox::Critical : QMessageBox::Warning, windowTitle(),
                    QString::fromStdString(text), QMessageBox::Ok, isVisible() ? this : nullptr);
    box.exec();
}

void TfrmServerCheck::EndProgram()
{
    hide();
    // Exits without close(), so closeEvent and the Closing signal are skipped.
    QCoreApplication::exit(0);
}

void TfrmServerCheck::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // showEvent runs on every show, and shown_ limits Shown to the first one.
    if (shown_)
        return;
    shown_ = true;
    // A zero-delay single shot queues Shown until the event loop runs, after show() has returned
    // and the window is up.
    QTimer::singleShot(0, this, &TfrmServerCheck::Shown);
}

void TfrmServerCheck::closeEvent(QCloseEvent* event)
{
    emit Closing();
    event->accept();
    QCoreApplication::exit(0);
}

} // namespace lodgeview::serverfinder
