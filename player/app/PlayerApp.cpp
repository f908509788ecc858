#include "player/app/PlayerApp.h"

#include "logooverlay/OverlayKit.h"
#include "payment/MVK_PPVModule.h"
#include "platform/AppPaths.h"
#include "platform/HandlerGuard.h"
#include "platform/PlayerFront.h"
#include "platform/ServiceNotify.h"
#include "player/controls/browser/QtWebBrowser.h"
#include "player/controls/media/VlcMediaPlayer.h"
#include "player/mainwindow/MainWindow.h"
#include "player/mediacontrol/MediaControlForm.h"
#include "player/session/CommandChannel.h"
#include "player/session/MovieSession.h"
#include "player/startup/StartupCheck.h"
#include "player/verify/VerifyDialog.h"
#include "player/widgets/FirstPaint.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <array>
#include <chrono>

namespace lodgeview {

namespace {

constexpr std::chrono::milliseconds kStatusInterval{3000};

} // namespace

PlayerApp::PlayerApp() = default;
PlayerApp::~PlayerApp() = default;

void PlayerApp::BuildMediaControlForm()
{
    auto* panel = new TfrmMediaControl(dm_, *mediaControl_);
    mainForm_->DockMediaControl(*panel);
    TfrmMorvikPlayer* window = mainForm_.get();
    panel->showWarning = [window](const QString& text) { window->showWarning(text); };
}

void PlayerApp::BuildMovieSession(WebBrowser& loading, WebBrowser& menu, WebBrowser& newMedia)
{
    TfrmMorvikPlayer* window = mainForm_.get();
    const ErrorSink warn = [window](const std::string& text) { window->showWarning(QString::fromStdString(text)); };

    SessionSeams seams;
    seams.purchase = [](const std::string& url) {
        std::array<char, 255> order{}; // the order number, which the player does not use
        return doPPV(url.c_str(), order.data());
    };
    seams.logoChange = [](bool variant) { LogoChange(variant ? 1 : 0); };
    seams.warn = warn;
    // The session's exchanges go out from its worker, each with a client of its own that the
    // session's end aborts: closing the program never waits for a slow server.
    session_ = std::make_unique<MovieSession>(
        dm_, *playback_, SessionControls{*vlc_, *mediaControl_, loading, *window, *statusTimer_}, clock_, SessionLink{}, seams);
    session_->KeepViewingRecord(dm_.AppPath + kViewingRecordName);
    // Inside the window's close: the movie stops as the window hides.
    QObject::connect(window, &TfrmMorvikPlayer::Closing, window, [this, warn] {
        Guarded(
            "FormClose", [this] { session_->FormClose(); }, warn);
    });

    ChannelSeams channelSeams;
    channelSeams.askResidentNumber = [window]() -> std::optional<std::string> {
        TfrmVerify dialog(window);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.Number().toStdString();
    };
    channelSeams.notify = [window](const std::string& text) {
        QMessageBox::information(window, window->windowTitle(), QString::fromStdString(text));
    };
    channelSeams.warn = warn;
    channel_ = std::make_unique<CommandChannel>(dm_, *session_, *mediaControl_, channelSeams);
    channel_->Listen(menu);
    channel_->Listen(newMedia);
}

void PlayerApp::StatusTimerTimer()
{
    if (mainForm_->PagesLoaded()) {
        session_->StatusTimerTimer();
        return;
    }
    mainForm_->LoadMenuPages(dm_.ServerPage("/ZUVU_MS/pc/movie.do"), dm_.ServerPage("/ZUVU_MS/pc/new_movie.do"));
    statusTimer_->Stop();
}

// A browser view that shows starts the engine's work for it on the user-interface thread (its
// page, its surface: 25 to 165 ms each), and the window's first paint would wait for it. The views
// hold no page before the status timer's first tick, so they show right after that paint.
void PlayerApp::HideBrowserViews()
{
    browserViews_.erase(std::remove_if(browserViews_.begin(), browserViews_.end(),
                                       [](const QPointer<QWidget>& view) { return !view || view->isHidden(); }),
                        browserViews_.end());
    for (const QPointer<QWidget>& view : browserViews_)
        view->hide();
}

void PlayerApp::ShowBrowserViews()
{
    for (const QPointer<QWidget>& view : browserViews_) {
        if (view)
            view->show();
    }
    browserViews_.clear();
}

void PlayerApp::StartMediaPlayer()
{
    // Without libVLC the player is of no use: as when it fails at start-up, the message and the end.
    Guarded(
        "StartMediaPlayer", [this] { vlc_->StartLibVlc(); },
        [](const std::string& message) {
            QMessageBox::critical(nullptr, "Lodgeview TV", QString::fromStdString(message));
            QCoreApplication::exit(1);
        });
}

int PlayerApp::Run(const std::vector<std::string>& args)
{
    // A viewing that a previous run left open ended when this run began.
    const auto started = clock_.Now();
    QApplication::setApplicationName("Lodgeview TV");
    try {
        dm_.DataModuleCreate(ExecutableFolder());
        playback_ = std::make_unique<PlaybackState>(dm_);
        statusTimer_ = clock_.NewTimer(kStatusInterval, [this] { Guarded("StatusTimerTimer", [this] { StatusTimerTimer(); }); });

        MainWindowControls controls;
        controls.newBrowserPane = [] {
            auto* browser = new QtWebBrowser;
            return BrowserPane{browser, browser};
        };
        for (BrowserPane* pane : {&controls.WebBrowser, &controls.MenuBrowser, &controls.NewMediaWeb, &controls.WebLoading}) {
            *pane = controls.newBrowserPane();
            browserViews_.emplace_back(pane->widget);
        }
        vlc_ = std::make_unique<VlcMediaPlayer>(std::vector<std::string>{}, VlcMediaPlayer::Startup::OnFirstUse);
        mediaControl_ = std::make_unique<MediaControl>(dm_, *playback_, *vlc_, clock_, uiHttp_);
        controls.VLC = vlc_.get();
        controls.videoWidget = vlc_->VideoWidget();
        mainForm_ = std::make_unique<TfrmMorvikPlayer>(dm_, controls, uiHttp_, clock_, *statusTimer_);
        BuildMediaControlForm();
        BuildMovieSession(*controls.WebLoading.browser, *controls.MenuBrowser.browser, *controls.NewMediaWeb.browser);

        const StartupOutcome outcome = RunStartupCheck(args, dm_, http_);
        if (!outcome.proceed) {
            QMessageBox::warning(nullptr, "Lodgeview TV", QString::fromStdString(outcome.message));
            return 1;
        }
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, "Lodgeview TV", QString::fromUtf8(e.what()));
        return 1;
    }

    frontListener_ =
        std::make_unique<PlayerFrontListener>([this] { Guarded("BringToFront", [this] { mainForm_->BringToFront(); }); });
    if (!frontListener_->Listen()) {
        // Another player of this user runs and has been asked to come to the front.
        return 0;
    }
    // Only now, as the one player of this user: a second start must not take the running
    // player's viewing for one left behind. The end goes out before the menu pages can play.
    session_->CloseLeftoverViewing(started);
    // Closing the window only hides it; the program ends when the tray menu says so.
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(mainForm_.get(), &TfrmMorvikPlayer::ProgramEnd, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    TraceFirstPaint(*mainForm_, "main window shown");
    HideBrowserViews();
    mainForm_->Start();
    NotifyMainProcessReady(); // under the terminal's systemd unit: restarts follow this process
    // libVLC's start (its plug-ins) would take longer than everything the window's first paint
    // needs: it follows that paint, or comes at once when the window starts hidden. Nothing asks
    // for it before: the menu pages load at the status timer's first tick.
    const auto afterFirstPaint = [this] {
        ShowBrowserViews();
        QTimer::singleShot(0, qApp, [this] { StartMediaPlayer(); });
    };
    if (mainForm_->isVisible())
        OnFirstPaint(*mainForm_, afterFirstPaint);
    else
        afterFirstPaint();
    return QApplication::exec();
}

} // namespace lodgeview
