#pragma once
// TfrmMediaControl: the strip of playback controls under the video. It shows the MediaControl it
// is given, which outlives it, and only wires the widgets to that logic's verbs; the main window
// docks it into its control area and gives it the body container and the window itself for the
// on-video messages.
#include "player/mediacontrol/MediaControl.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QFrame;
class QLabel;
class QSlider;

namespace lodgeview {

class TfrmVideoMessage;
class TImageButton;

class TfrmMediaControl : public QWidget, public MediaControlView {
    Q_OBJECT
public:
    // Design client size; the components keep their anchors to it when the panel is resized.
    static constexpr int kDesignWidth = 493, kDesignHeight = 157;

    // The playback buttons' tags.
    enum Button { kPlay = 0, kStop = 1, kBack = 2, kNext = 3, kSlow = 4, kFast = 5 };

    // Loads the button pictures from the Images folder of settings.AppPath; throws
    // std::runtime_error naming the file when a picture of the normal look is missing. Shows
    // control until it goes.
    TfrmMediaControl(const TDM& settings, MediaControl& control, QWidget* parent = nullptr);
    ~TfrmMediaControl() override;

    MediaControl& Control() { return control_; }

    // The widgets' handlers; a failure ends the handler and is shown with showWarning.
    void btnMediaControlClick(int tag);
    void btnMuteClick();
    void btnRatioClick();
    void sdVolume_Changed(int position);
    void sdScrollMouseDown();
    // x: the release point's horizontal coordinate in the slider.
    void sdScrollMouseUp(Qt::MouseButton button, int x);
    void sdScrollChange(int position);
    // Parent of the on-video messages while the video is not full screen (the main window's
    // body); without it every message is a top-level window.
    void SetBodyContainer(QWidget* body) { bodyContainer_ = body; }
    // The window whose monitor receives top-level messages.
    void SetPlayerForm(QWidget* form) { playerForm_ = form; }
    // The message of a failed user action: a warning box with a single Yes button. Tests
    // replace it.
    std::function<void(const QString& text)> showWarning;

    void ShowPlayButton(bool showsPause) override;
    void ShowMuteButton(bool muted) override;
    void SetPlayTimeText(const std::string& text) override;
    void SetTotalTimeText(const std::string& text) override;
    void SetSeekSlider(std::int64_t maximum, std::int64_t position, std::int64_t pageStep) override;
    void SetSeekEnabled(bool enabled) override;
    void SetVolumeSlider(int position) override;
    void SetRatioHint(const std::string& hint) override;
    void SetNoticeText(const std::string& text) override;
    void ShowVideoMessage(bool inBody, const std::string& text) override;
    void HideVideoMessage() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The two looks of a button: "1" normal and up, "2" pointer over and pressed (may be null).
    struct Pictures {
        QPixmap up, over;
    };
    enum class Anchor { Left, Right, LeftRight };
    struct Placed {
        QWidget* widget;
        QRect design;
        Anchor anchor;
    };

    void BuildComponents();
    TImageButton* NewButton(const char* name, const QRect& design, Anchor anchor, const char* hint);
    QLabel* NewTimeLabel(const char* name, const char* caption, QPoint at);
    void Place(QWidget* widget, const QRect& design, Anchor anchor);
    Pictures LoadPictures(const char* pattern) const;
    static void SetButtonImages(TImageButton& button, const Pictures& pictures);
    // Runs a user action; a failure ends it and is shown with showWarning.
    template <typename Work>
    void Handle(const char* handler, Work&& work);

    const TDM& settings_;
    MediaControl& control_;
    std::vector<Placed> placed_;
    TImageButton *btnPlay_ = nullptr, *btnStop_ = nullptr, *btnPrev_ = nullptr, *btnNext_ = nullptr, *btnSlow_ = nullptr,
                 *btnFast_ = nullptr, *btnRatio_ = nullptr, *btnMute_ = nullptr;
    QLabel *lblPlayTime_ = nullptr, *lblToalTime_ = nullptr, *lblNotice_ = nullptr;
    QSlider *sdScroll_ = nullptr, *sdVolume_ = nullptr;
    Pictures play_, pause_, soundOn_, muted_;
    QPointer<QWidget> bodyContainer_, playerForm_;
    QPointer<TfrmVideoMessage> message_;
};

} // namespace lodgeview
