#pragma once
// TfrmMorvikPlayer: the player's main window. A column of menu buttons on the left, the movie
// area in the middle (title picture, loading page or the video), the menu column on the right
// with the server's menu pages, and the media control panel at the bottom. The window only
// wires widgets to the settings, the browsers, the media player, the panel and the status timer
// it is given; every handler runs under Guarded. It knows nothing of the movie session: the owner
// connects the session to the status timer's ticks and to the window's Closing.
#include "platform/Clock.h"
#include "player/controls/MediaPlayer.h"
#include "player/controls/BrowserPane.h"
#include "player/mainwindow/WindowModes.h"
#include "player/service/HttpGet.h"
#include "player/session/MovieSession.h"
#include "player/startup/DataModule.h"

#include <QPixmap>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QLabel;
class QMenu;
class QSystemTrayIcon;

namespace lodgeview {

class TCaptionBar;
class TfrmMediaControl;
class TfrmMiniWin;
class TImageButton;

// The outside controls the owner creates for the window.
struct MainWindowControls {
    BrowserPane WebBrowser, MenuBrowser, NewMediaWeb, WebLoading;
    // Makes the mini window's two browsers when the window is first closed: most starts never
    // need them, and every browser costs start-up time.
    std::function<BrowserPane()> newBrowserPane;
    MediaPlayer* VLC = nullptr;
    QWidget* videoWidget = nullptr;
};

class TfrmMorvikPlayer : public QWidget, public MovieArea {
    Q_OBJECT
public:
    static constexpr int kHomeWidth = 1003, kHomeHeight = 571;
    static constexpr int kCartoonWidth = 993, kCartoonHeight = 558;

    // statusTimer: the owner's StatusTimer, which the window starts (start-up, coming back before
    // the menu pages were loaded) and stops (closing); its ticks are the owner's.
    TfrmMorvikPlayer(const TDM& settings, MainWindowControls controls, HttpClient& http, Clock& clock, ClockTimer& statusTimer,
                     QWidget* parent = nullptr);
    ~TfrmMorvikPlayer() override;

    // The media control panel fills pnMediaControl; its on-video messages go into contBody, or
    // onto the monitor of this window. From now on the window's modes follow the video's full
    // screen and the playback keys work.
    void DockMediaControl(TfrmMediaControl& panel);

    // Start-up after the settings are complete: caption, home placement, the 3-second timer of
    // the menu pages. With StartMode "1" the window stays hidden.
    void Start();

    void btnMainMenuClick(int tag);
    void HighlightMenu(int n);
    void imgWebMoveClick(int tag);
    void mmiPopupClick(int tag);
    void btnCartoonClick();
    // The splitter's button: collapses or opens the menu column, the window narrowed or widened
    // by the column's width.
    void splMainMenuCanResize();
    bool MenuColumnCollapsed() const { return menuCollapsed_; }
    // The mini window's buttons: back at home with the menu of the tag (0 movies, resuming a
    // paused movie; 1 cartoons; 2 fortune), in front, tray icon and mini window hidden.
    void ReturnFromMiniWindow(int tag);
    // The status timer's first tick: the server's menu pages at the addresses given (the strip
    // under the title picture, the menu column) and the local loading page; PagesLoaded() from
    // then on.
    void LoadMenuPages(const std::string& movieStripUrl, const std::string& menuColumnUrl);
    // Comes to the front as if the guest had picked it from the tray. Menu pages that a close
    // before the first tick left unloaded are loaded by the status timer's next tick.
    void BringToFront();
    // The caption's buttons (TCaptionBar::Button): minimise (with the tray icon as the way
    // back); maximise or restore (not in the cartoon layout); roll up (BSFChangeRollUpState: full screen while a movie plays); minimise
    // to tray; close.
    void CaptionButtonClick(int button);
    // The window hides and the tray icon stands in for it until the tray's "Lodgeview Movie";
    // unlike a close, playback goes on, as in a minimised window.
    void MinimizeToTray();
    TCaptionBar& Caption() const { return *caption_; }

    // The movie area, as the session switches it.
    void HideMovieArea() override;
    void ShowLoading() override;
    bool VideoShown() const override;
    void ShowVideo() override;
    void ShowTitle() override;

    bool MovieMenuActive() const { return movieMenuActive_; }
    bool PagesLoaded() const { return pagesLoaded_; }
    QPoint Home() const { return {homeLeft_, homeTop_}; }
    QSystemTrayIcon* TaskbarIcon() const { return taskbarIcon_; }
    TfrmMiniWin* MiniWindow() const { return frmMiniWin_; }
    // Null until the panel is docked.
    WindowModes* Modes() const { return modes_.get(); }

    // Seams for what leaves the window: a guest warning box and opening a web address on the
    // desktop. Tests replace them.
    std::function<void(const QString& text)> showWarning;
    std::function<void(const QString& url)> openDocument;

signals:
    // The window closes or hides behind the mini window: the movie stops. Raised before
    // ProgramEnd.
    void Closing();
    // The tray menu's exit closed the window: the program ends.
    void ProgramEnd();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // The playback keys, taken from whichever widget of the window or the full-screen video
    // has the focus while they are on.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class ModeWidgets;
    void FormClose();
    // Sizes the design gives for the whole window hold for its frame, as far as it is known.
    void ApplySizeLimits();
    void PlaceAtHome();
    void BuildLayout();
    void BuildTray();
    void LoadMenuImages();
    void SetMenuButtonImage(TImageButton& button, const QString& file, bool selected);
    void LoadTitlePicture(const QString& file);
    QString ImagePath(const QString& file) const;
    // The boundaries of the handlers: a user action's failure shows the warning box, a timer's
    // is only traced.
    template <typename Work>
    void UserAction(const char* handler, Work&& work);

    const TDM& dm_;
    MainWindowControls controls_;
    HttpClient& http_;
    Clock& clock_;
    ClockTimer& statusTimer_;

    std::array<TImageButton*, 9> imgLink_{};
    QWidget *contMainBG_ = nullptr, *pnMainMenu_ = nullptr, *contBody_ = nullptr, *pnMediaControl_ = nullptr,
            *contMenu_ = nullptr, *contWebMenu_ = nullptr, *contMediaSearch_ = nullptr, *splMainMenu_ = nullptr,
            *contWeb_ = nullptr, *contMedia_ = nullptr, *contLoading_ = nullptr, *contWebMedia_ = nullptr,
            *contMediaTitle_ = nullptr, *pnNewMediaWeb_ = nullptr;
    QLabel* imgLodgeLogo_ = nullptr;
    TCaptionBar* caption_ = nullptr;
    TImageButton *btnCartoon_ = nullptr, *imgWebBack_ = nullptr, *imgWebPrev_ = nullptr;
    QSystemTrayIcon* taskbarIcon_ = nullptr;
    TfrmMiniWin* frmMiniWin_ = nullptr; // created at the first close, owned by the window
    QMenu* pmPopUp_ = nullptr;
    TfrmMediaControl* panel_ = nullptr;
    std::unique_ptr<ModeWidgets> modeWidgets_;
    std::unique_ptr<WindowModes> modes_;

    int homeLeft_ = 0, homeTop_ = 0;
    bool movieMenuActive_ = false;
    bool pagesLoaded_ = false;
    bool exitRequested_ = false;
    bool menuCollapsed_ = false;
    bool cartoonSize_ = false;
    int minimumWidth_ = kMinWindowWidth; // with the frame; narrower while the menu column is collapsed
    bool homePending_ = false;
};

// The home position: the 1003 x 571 window centred on the usable area of the primary screen,
// as HomeLeft = width div 2 - 501 and HomeTop = height div 2 - 285.
QPoint HomePosition(const QSize& usableScreen);

} // namespace lodgeview
