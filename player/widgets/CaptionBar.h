#pragma once
// The caption of a frameless window, drawn by the player itself so that it looks and works the
// same under any window manager or none: the window's title at the left, and at the right the
// buttons minimise, maximise (restore while maximised), roll up, minimise to tray and close.
// Dragging the bar moves the window; a double click on it counts as the maximise button. The
// bar only reports its buttons; the window decides what they do.
#include <QWidget>

#include <array>

class QLabel;

namespace lodgeview {

class TImageButton;

class TCaptionBar : public QWidget {
    Q_OBJECT
public:
    enum Button { Minimize, Maximize, RollUp, MinimizeToTray, Close };
    static constexpr int kHeight = 26, kButtonSize = 20;

    // A child of the window that follows its title and its maximised state. The buttons'
    // pictures are "caption_<name>_1.bmp" (normal) and "_2.bmp" (pointer over, pressed) in
    // imageFolder, for the names min, max, restore, rollup, tray and close.
    TCaptionBar(QWidget& window, const QString& imageFolder);

    // Off for a window of fixed size: the maximise button hides and a double click does nothing.
    void SetMaximizeAllowed(bool allowed);
    TImageButton& ButtonOf(Button button) const { return *buttons_[button]; }
    QString Title() const;

signals:
    void ButtonClick(TCaptionBar::Button button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void SetPictures(TImageButton& button, const QString& name);
    void ShowWindowState();

    QWidget& window_;
    QString imageFolder_;
    QLabel* lblCaption_ = nullptr;
    std::array<TImageButton*, 5> buttons_{};
    bool maximizeAllowed_ = true;
};

} // namespace lodgeview
