/*
 * Builds the panel's widgets at fixed design positions and forwards every click, drag and release
 * to MediaControl. It also implements MediaControlView, so the logic can push the pictures, times,
 * sliders and on-video messages back into the form. Each handler runs inside Handle, which turns a
 * failure into a warning. Place records each widget's design rectangle and anchor, and resizeEvent
 * recomputes all geometry from them. Updates coming from the logic set the sliders under a signal
 * blocker, so they never come back as user changes. The pictures are loaded before the widgets are
 * built, the view is registered last, and it is unregistered first on destruction.
 */
#include "player/mediacontrol/MediaControlForm.h"

#include "platform/HandlerGuard.h"
#include "player/overlay/VideoMessage.h"
#include "player/widgets/ImageButton.h"
#include "player/widgets/PanelColour.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace lodgeview {
namespace {

// The skin's sliders: a thin dark groove, the covered part in the accent colour.
constexpr char kSliderStyle[] =
    "QSlider::groove:horizontal { height: 5px; background: rgb(28, 28, 31); border: 1px solid rgb(84, 83, 89);"
    " border-radius: 3px; }"
    "QSlider::sub-page:horizontal { background: rgb(243, 156, 18); border: 1px solid rgb(84, 83, 89);"
    " border-radius: 3px; }"
    "QSlider::handle:horizontal { width: 9px; margin: -5px 0; background: rgb(214, 214, 219);"
    " border: 1px solid rgb(28, 28, 31); border-radius: 4px; }"
    "QSlider::sub-page:horizontal:disabled { background: rgb(110, 108, 116); }"
    "QSlider::handle:horizontal:disabled { background: rgb(110, 108, 116); }";

// sdScroll: reports presses and releases, with the release point, after its own handling.
class SeekSlider final : public QSlider {
public:
    using QSlider::QSlider;
    std::function<void()> onPress;
    std::function<void(Qt::MouseButton button, int x)> onRelease;

protected:
    // The base class handles the event first, so a press on the groove has already moved the value
    // (and reached ScrubTo through valueChanged) before onPress announces the press.
    void mousePressEvent(QMouseEvent* event) override
    {
        QSlider::mousePressEvent(event);
        onPress();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QSlider::mouseReleaseEvent(event);
        // The release point is rounded to whole pixels in the slider's own coordinates;
        // sdScrollMouseUp divides it by the slider's width.
        onRelease(event->button(), qRound(event->position().x()));
    }
};

// QSlider takes int while movie positions are int64 milliseconds: 3,000,000,000 becomes
// 2,147,483,647, and a negative value becomes 0.
int SliderValue(std::int64_t value) { return static_cast<int>(std::clamp<std::int64_t>(value, 0, INT_MAX)); }

// The first family the system has wins; the later ones are near matches of the same width.
QFont PixelFont(const QStringList& families, int pixels)
{
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixels);
    return font;
}

} // namespace

template <typename Work>
void TfrmMediaControl::Handle(const char* handler, Work&& work)
{
    // Guarded receives the handler's name, the work, and a callback that passes a failure's
    // message text on to showWarning.
    Guarded(handler, std::forward<Work>(work),
            [this](const std::string& message) { showWarning(QString::fromStdString(message)); });
}

TfrmMediaControl::TfrmMediaControl(const TDM& settings, MediaControl& control, QWidget* parent)
    : QWidget(parent), settings_(settings), control_(control)
{
    setObjectName("frmMediaControl");
    // Hints only: they shape the panel when it floats over the full-screen video.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kPanelColour);
    setPalette(palette);
    setAutoFillBackground(true);
    resize(kDesignWidth, kDesignHeight);

    // The box takes the player window's title while that window exists; the QPointer is null once
    // it is gone, and the title is then empty.
    showWarning = [this](const QString& text) {
        QMessageBox::warning(this, playerForm_ ? playerForm_->windowTitle() : QString(), text, QMessageBox::Yes);
    };
    // The pictures are loaded before BuildComponents, which gives btnPlay play_ and btnMute
    // soundOn_. A missing normal picture throws here, before SetView registers the form.
    play_ = LoadPictures("media_01_%s.bmp");
    pause_ = LoadPictures("media_02_%s.bmp");
    soundOn_ = LoadPictures("media_08_%s.bmp");
    muted_ = LoadPictures("media_09_%s.bmp");
    BuildComponents();
    // Registering comes last because the logic shows the seek slider and volume at once, so every
    // widget must already exist.
    control_.SetView(this);
}

TfrmMediaControl::~TfrmMediaControl()
{
    // The view is cleared first, so the logic stops calling into a form being destroyed. A message
    // without a parent is a top-level window and would outlive the form, so it is deleted here.
    control_.SetView(nullptr);
    HideVideoMessage();
}

void TfrmMediaControl::btnMediaControlClick(int tag)
{
    Handle("btnMediaControlClick", [&] {
        switch (tag) {
        case kPlay:
            control_.PlayPause();
            break;
        case kStop:
            control_.Stop();
            break;
        case kBack:
        case kNext:
            // Back and Next share one case; the tag picks the direction.
            control_.Jump(tag == kBack ? MediaControl::JumpDirection::Back : MediaControl::JumpDirection::Forward);
            break;
        case kSlow:
        case kFast:
            control_.ChangeRate(tag == kSlow ? MediaControl::RateChange::Slower : MediaControl::RateChange::Faster);
            break;
        default:
            break;
        }
    });
}

void TfrmMediaControl::btnMuteClick()
{
    Handle("btnMuteClick", [this] { control_.ToggleMute(); });
}

void TfrmMediaControl::btnRatioClick()
{
    Handle("btnRatioClick", [this] { control_.NextAspectRatio(); });
}

void TfrmMediaControl::sdVolume_Changed(int position)
{
    Handle("sdVolume_Changed", [&] { control_.SetVolume(position); });
}

void TfrmMediaControl::sdScrollMouseDown()
{
    Handle("sdScrollMouseDown", [this] { control_.BeginScrub(); });
}

void TfrmMediaControl::sdScrollMouseUp(Qt::MouseButton button, int x)
{
    Handle("sdScrollMouseUp", [&] {
        const int width = sdScroll_->width();
        // Only a left-button release on a slider of positive width yields a fraction: x = 100 on
        // the 335-pixel slider gives about 0.299. Any other button gives nullopt, and EndScrub
        // still lets the poll run again.
        control_.EndScrub(button == Qt::LeftButton && width > 0 ? std::optional<double>(static_cast<double>(x) / width)
                                                                : std::nullopt);
    });
}

void TfrmMediaControl::sdScrollChange(int position)
{
    Handle("sdScrollChange", [&] { control_.ScrubTo(position); });
}

void TfrmMediaControl::BuildComponents()
{
    // The design rectangles are in the 493-wide design coordinates. A null pattern marks btnPlay,
    // which takes the play_ pictures loaded in the constructor.
    static constexpr struct {
        const char* name;
        int tag;
        QRect design;
        const char* hint;
        const char* pattern;
    } kPlayback[] = {
        {"btnPlay", kPlay, {1, 4, 48, 48}, "Play", nullptr},
        {"btnStop", kStop, {50, 21, 30, 30}, "Stop", "media_03_%s.bmp"},
        {"btnPrev", kBack, {79, 21, 30, 30}, "Back", "media_10_%s.bmp"},
        {"btnNext", kNext, {108, 21, 30, 30}, "Prev", "media_11_%s.bmp"},
        {"btnSlow", kSlow, {137, 21, 30, 30}, "Slow", "media_04_%s.bmp"},
        {"btnFast", kFast, {166, 21, 30, 30}, "Fast", "media_05_%s.bmp"},
    };
    // This runs in the same order as kPlayback, so row i fills the member at index i.
    TImageButton** playback[] = {&btnPlay_, &btnStop_, &btnPrev_, &btnNext_, &btnSlow_, &btnFast_};
    for (std::size_t i = 0; i < std::size(kPlayback); ++i) {
        const auto& b = kPlayback[i];
        TImageButton* button = NewButton(b.name, b.design, Anchor::Left, b.hint);
        button->SetTag(b.tag);
        SetButtonImages(*button, b.pattern ? LoadPictures(b.pattern) : play_);
        // The tag is captured by value, so each button reports its own tag after the table row has
        // gone out of scope.
        connect(button, &TImageButton::clicked, this, [this, tag = b.tag] { btnMediaControlClick(tag); });
        *playback[i] = button;
    }
    btnPlay_->setCursor(Qt::PointingHandCursor);

    lblPlayTime_ = NewTimeLabel("lblPlayTime", "00:00:00", {52, 4});
    NewTimeLabel("lblTimeSlash", "/", {98, 3});
    lblToalTime_ = NewTimeLabel("lblToalTime", "00:00:00", {104, 4});

    auto* seek = new SeekSlider(Qt::Horizontal, this);
    seek->onPress = [this] { sdScrollMouseDown(); };
    seek->onRelease = [this](Qt::MouseButton button, int x) { sdScrollMouseUp(button, x); };
    sdScroll_ = seek;
    sdScroll_->setObjectName("sdScroll");
    sdScroll_->setCursor(Qt::PointingHandCursor);
    // LeftRight makes the seek slider stretch with the panel's width.
    Place(sdScroll_, {152, 2, 335, 19}, Anchor::LeftRight);
    connect(sdScroll_, &QSlider::valueChanged, this, &TfrmMediaControl::sdScrollChange);

    auto* pnNotice = new QFrame(this);
    pnNotice->setObjectName("pnNotice");
    pnNotice->setStyleSheet("#pnNotice { background: rgb(36, 35, 39); border: 1px solid rgb(84, 83, 89); }");
    Place(pnNotice, {204, 24, 127, 24}, Anchor::LeftRight);
    lblNotice_ = new QLabel(pnNotice);
    lblNotice_->setObjectName("lblNotice");
    lblNotice_->setAlignment(Qt::AlignCenter);
    // The Korean Gulim face is tried first, with NanumGothic as the near match.
    lblNotice_->setFont(PixelFont({QString::fromUtf8("굴림"), "NanumGothic"}, 11));
    lblNotice_->setStyleSheet("color: rgb(157, 159, 158); background: transparent; border: none;");
    auto* notice = new QHBoxLayout(pnNotice);
    notice->setContentsMargins(1, 1, 1, 1);
    notice->addWidget(lblNotice_);

    btnRatio_ = NewButton("btnRatio", {343, 21, 29, 29}, Anchor::Right, "Resize");
    SetButtonImages(*btnRatio_, LoadPictures("media_06_%s.bmp"));
    connect(btnRatio_, &TImageButton::clicked, this, &TfrmMediaControl::btnRatioClick);
    btnMute_ = NewButton("btnMute", {371, 21, 29, 29}, Anchor::Right, "Mute");
    SetButtonImages(*btnMute_, soundOn_);
    connect(btnMute_, &TImageButton::clicked, this, &TfrmMediaControl::btnMuteClick);

    sdVolume_ = new QSlider(Qt::Horizontal, this);
    sdVolume_->setObjectName("sdVolume");
    sdVolume_->setToolTip("Volume");
    sdVolume_->setRange(0, 200);
    Place(sdVolume_, {403, 29, 83, 19}, Anchor::Right);
    connect(sdVolume_, &QSlider::valueChanged, this, &TfrmMediaControl::sdVolume_Changed);

    // NoFocus keeps the keyboard from moving either slider. The seek slider's page step is later
    // replaced by the one the logic passes to SetSeekSlider.
    for (QSlider* slider : {sdScroll_, sdVolume_}) {
        slider->setFocusPolicy(Qt::NoFocus);
        slider->setSingleStep(1);
        slider->setPageStep(1);
        slider->setStyleSheet(kSliderStyle);
    }
}

TImageButton* TfrmMediaControl::NewButton(const char* name, const QRect& design, Anchor anchor, const char* hint)
{
    auto* button = new TImageButton(this);
    button->setObjectName(name);
    button->setToolTip(hint);
    Place(button, design, anchor);
    return button;
}

QLabel* TfrmMediaControl::NewTimeLabel(const char* name, const char* caption, QPoint at)
{
    auto* label = new QLabel(caption, this);
    label->setObjectName(name);
    label->setFont(PixelFont({"Tahoma", "DejaVu Sans Condensed"}, 11));
    label->setStyleSheet("color: white;");
    Place(label, QRect(at, label->sizeHint()), Anchor::Left);
    return label;
}

void TfrmMediaControl::Place(QWidget* widget, const QRect& design, Anchor anchor)
{
    // The design rectangle is kept, so resizeEvent can always derive the geometry from it rather
    // than from the current, already shifted one.
    placed_.push_back({widget, design, anchor});
    widget->setGeometry(design);
}

void TfrmMediaControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // At width 593, grown is 100: btnRatio moves from x = 343 to 443 and sdScroll widens from 335
    // to 435. At width 393, grown is -100: pnNotice shrinks from 127 to 27, and widths never drop
    // below 0. Left-anchored widgets stay put.
    const int grown = width() - kDesignWidth;
    for (const Placed& p : placed_) {
        QRect r = p.design;
        if (p.anchor == Anchor::Right)
            r.translate(grown, 0);
        else if (p.anchor == Anchor::LeftRight)
            r.setWidth(std::max(0, r.width() + grown));
        p.widget->setGeometry(r);
    }
}

TfrmMediaControl::Pictures TfrmMediaControl::LoadPictures(const char* pattern) const
{
    // "%s" becomes "%1", so arg(1) and arg(2) give, for example, media_03_1.bmp and
    // media_03_2.bmp. AppPath is joined without a separator, so it has to end with one.
    const QString path = QString::fromStdString(settings_.AppPath) + "Images/" + QString(pattern).replace("%s", "%1");
    Pictures pictures{QPixmap(path.arg(1)), QPixmap(path.arg(2))};
    // Only the normal look is required; a missing "2" picture leaves over null.
    if (pictures.up.isNull())
        throw std::runtime_error("button picture missing: " + path.arg(1).toStdString());
    return pictures;
}

void TfrmMediaControl::SetButtonImages(TImageButton& button, const Pictures& pictures)
{
    // Without an over picture, the button keeps whatever down and over pictures it already had.
    if (!pictures.over.isNull()) {
        button.SetPictureDown(pictures.over);
        button.SetPictureOver(pictures.over);
    }
    button.SetPictureUp(pictures.up);
}

void TfrmMediaControl::ShowPlayButton(bool showsPause) { SetButtonImages(*btnPlay_, showsPause ? pause_ : play_); }

void TfrmMediaControl::ShowMuteButton(bool muted) { SetButtonImages(*btnMute_, muted ? muted_ : soundOn_); }

void TfrmMediaControl::SetPlayTimeText(const std::string& text) { lblPlayTime_->setText(QString::fromStdString(text)); }

void TfrmMediaControl::SetTotalTimeText(const std::string& text) { lblToalTime_->setText(QString::fromStdString(text)); }

void TfrmMediaControl::SetSeekSlider(std::int64_t maximum, std::int64_t position, std::int64_t pageStep)
{
    // Blocking valueChanged keeps setRange and setValue from reaching sdScrollChange and ScrubTo,
    // which would feed the logic's own position back to it.
    const QSignalBlocker quiet(sdScroll_);
    sdScroll_->setRange(0, SliderValue(maximum));
    sdScroll_->setValue(SliderValue(position));
    sdScroll_->setPageStep(SliderValue(pageStep));
}

void TfrmMediaControl::SetSeekEnabled(bool enabled) { sdScroll_->setEnabled(enabled); }

void TfrmMediaControl::SetVolumeSlider(int position)
{
    // The blocker keeps the logic's own volume from returning through sdVolume_Changed as a new
    // SetVolume.
    const QSignalBlocker quiet(sdVolume_);
    sdVolume_->setValue(position);
}

void TfrmMediaControl::SetRatioHint(const std::string& hint) { btnRatio_->setToolTip(QString::fromStdString(hint)); }

void TfrmMediaControl::SetNoticeText(const std::string& text) { lblNotice_->setText(QString::fromStdString(text)); }

void TfrmMediaControl::ShowVideoMessage(bool inBody, const std::string& text)
{
    // A null container, whether full screen or after the body has been destroyed, makes the
    // message a top-level window.
    QWidget* container = inBody ? bodyContainer_.data() : nullptr;
    // A message placed for the other mode (the video left or entered full screen) is made anew.
    if (message_ && message_->parentWidget() != container)
        HideVideoMessage();
    if (!message_)
        message_ = new TfrmVideoMessage(container);
    // indexOf returns -1 when the player's screen is not in the list; that value, like a missing
    // player form, ends up as monitor 0.
    const int monitor = playerForm_ ? static_cast<int>(QGuiApplication::screens().indexOf(playerForm_->screen())) : 0;
    message_->SetMessage(QString::fromStdString(text));
    message_->SetStyle("Verdana", 24, QColor(255, 255, 0), std::max(monitor, 0));
    message_->show();
}

// Deleting through the QPointer does nothing when no message exists, and the pointer becomes null
// by itself afterwards, so the next ShowVideoMessage creates a new message.
void TfrmMediaControl::HideVideoMessage() { delete message_.data(); }

} // namespace lodgeview
