#include "player/app/PlayerApp.h"

#include "logooverlay/OverlayKit.h"
#include "payment/MVK_PPVModule.h"
#include "platform/AppPaths.h"
#include "platform/HandlerGuard.h"
#include "platform/PlayerFront.h"
#include "platform/ProcessClock.h"
#include "platform/Trace.h"
#include "player/controls/browser/QtWebBrowser.h"
#include "player/controls/media/VlcMediaPlayer.h"
#include "player/mainwindow/MainWindow.h"
#include "player/mediacontrol/MediaControlForm.h"
#include "player/session/CommandChannel.h"
#include "player/session/MovieSession.h"
#include "player/startup/StartupCheck.h"
#include "player/verify/VerifyDialog.h"

#include <QApplication>
#include <QMessageBox>

#include <array>

namespace lodgeview {

// Reports once how long the process took until the main window was first painted: the start-up
// figure the player is measured by.
class FirstPaintTrace : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            Trace("main window shown " + std::to_string(ProcessAgeMs()) + " ms after process start");
            watched->removeEventFilter(this);
        }
        return false;
    }
};

PlayerApp::PlayerApp() = default;
PlayerApp::~PlayerApp() = default;

void PlayerApp::TraceFirstPaint()
{
    mainForm_->installEventFilter(new FirstPaintTrace(mainForm_.get()));
}

void PlayerApp::BuildMovieSession(WebBrowser& loading, WebBrowser& menu, WebBrowser& newMedia)
{
    auto* panel = new TfrmMediaControl(dm_, *vlc_, clock_, http_);
    mainForm_->DockMediaControl(*panel);
    TfrmMorvikPlayer* window = mainForm_.get();
    panel->showWarning = [window](const QString& text) { window->showWarning(text); };
    const ErrorSink warn = [window](const std::string& text) { window->showWarning(QString::fromStdString(text)); };

    SessionSeams seams;
    seams.purchase = [](const std::string& url) {
        std::array<char, 255> order{};  // the order number, which the player does not use
        return doPPV(url.c_str(), order.data());
    };
    seams.logoChange = [](bool variant) { LogoChange(variant ? 1 : 0); };
    seams.warn = warn;
    session_ = std::make_unique<MovieSession>(dm_,
        SessionControls{*vlc_, panel->Control(), loading, *window, window->StatusTimer()}, clock_, http_, seams);
    window->AttachSession(*session_);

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
    channel_ = std::make_unique<CommandChannel>(dm_, *session_, panel->Control(), channelSeams);
    channel_->Listen(menu);
    channel_->Listen(newMedia);
}

int PlayerApp::Run(const std::vector<std::string>& args)
{
    QApplication::setApplicationName("Lodgeview TV");
    try {
        dm_.DataModuleCreate(ExecutableFolder());

        MainWindowControls controls;
        controls.newBrowserPane = [] {
            auto* browser = new QtWebBrowser;
            return BrowserPane{browser, browser};
        };
        for (BrowserPane* pane : {&controls.WebBrowser, &controls.MenuBrowser, &controls.NewMediaWeb, &controls.WebLoading})
            *pane = controls.newBrowserPane();
        vlc_ = std::make_unique<VlcMediaPlayer>();
        controls.VLC = vlc_.get();
        controls.videoWidget = vlc_->VideoWidget();
        mainForm_ = std::make_unique<TfrmMorvikPlayer>(dm_, controls, http_, clock_);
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

    frontListener_ = std::make_unique<PlayerFrontListener>(
        [this] { Guarded("BringToFront", [this] { mainForm_->BringToFront(); }); });
    if (!frontListener_->Listen()) {
        // Another player of this user runs and has been asked to come to the front.
        return 0;
    }
    // Closing the window only hides it; the program ends when the tray menu says so.
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(mainForm_.get(), &TfrmMorvikPlayer::ProgramEnd, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    TraceFirstPaint();
    mainForm_->Start();
    return QApplication::exec();
}

} // namespace lodgeview
