/*
 * Drives one run of the program: it restores the live set, asks for and accepts the ad list, and
 * then either starts the player at once or runs a sync with its window first. SyncJob reports
 * progress to the dialog and its result to OnSyncDone, which writes the logo sections and starts
 * the player. End stops the job, hides the window and raises Ended, and ended_ makes every later
 * sync or dialog callback do nothing.
 */
#include "adsync/LogoApp.h"

#include "adsync/AdList.h"
#include "adsync/DebugTrace.h"
#include "adsync/Installation.h"
#include "adsync/LocalSync.h"
#include "adsync/LogoDlg.h"
#include "platform/HandlerGuard.h"
#include "platform/ProgramStart.h"
#include "platform/WholeFile.h"

#include <QMessageBox>

#include <csignal>

namespace lodgeview {
namespace {

void ShowMessageBox(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(GetAppName()), text, QMessageBox::Ok);
    box.exec();
}

} // namespace

// The real seams: a detached process start and a modal box captioned with the program's name.
LogoAppSeams SystemSeams() { return {StartDetached, ShowMessageBox}; }

CLogoApp::CLogoApp(std::string folder, std::vector<std::string> args, LogoAppSeams seams, HttpNetLimits limits)
    : folder_(std::move(folder)), args_(std::move(args)), seams_(std::move(seams)), limits_(limits),
      dialog_(std::make_unique<CLogoDlg>()), job_(folder_, limits)
{
    connect(&job_, &SyncJob::SyncProgress, dialog_.get(), &CLogoDlg::OnSyncProgress);
    connect(&job_, &SyncJob::FileProgress, dialog_.get(), &CLogoDlg::OnFileProgress);
    connect(&job_, &SyncJob::SyncDone, this, &CLogoApp::OnSyncDone);
    connect(dialog_.get(), &QDialog::finished, this, &CLogoApp::OnDialogClosed);
    connect(dialog_.get(), &CLogoDlg::TestCommand, this, &CLogoApp::OnTestCommand);
}

// Stops the job before any member, the dialog included, is destroyed.
CLogoApp::~CLogoApp() { job_.Stop(); }

void CLogoApp::Start()
{
    // A write past a file size limit then fails with EFBIG, which the download handles as a full
    // disk, instead of ending the process with a partial file and no player.
    ::signal(SIGXFSZ, SIG_IGN);
    Guarded("live set", [&] { RestoreLiveSet(folder_ + "/adv"); });
    bool accepted = false;
    Guarded("ad list", [&] {
        std::string text;
        // AcceptAdList runs only after a successful request; if either fails, accepted stays false
        // and the player starts without a window.
        accepted = RequestAdList(folder_, text, limits_) && AcceptAdList(folder_, text, *data_);
    });
    if (accepted && CountFiles(*data_) == 0) {
        // A list without files is synchronised as it is: nothing to fetch, nothing to show.
        Guarded("logo sections", [&] { WriteLogoSections(folder_, *data_, true); });
        accepted = false;
    }
    if (accepted) {
        StartSync();
        dialog_->ShowCentred();
        DebugTrace("sync window shown");
        // The player starts later, from OnSyncDone.
        return;
    }
    Guarded("player launch", [&] { LaunchPlayer(); });
    End();
}

bool CLogoApp::LaunchPlayer()
{
    const std::string program = folder_ + "/RVMC";
    const int error = seams_.startProgram(program, args_);
    if (error == 0) {
        DebugTrace("started %s", program.c_str());
        return true;
    }
    const QString target = QString::fromStdString("\"" + program + "\"");
    // The box shows the quoted path and the error number that startProgram returned.
    seams_.messageBox(QStringLiteral("( %1 )을 실행 할 수 없습니다. [Error:%2]\n").arg(target, QString::number(error)));
    return false;
}

void CLogoApp::StartSync()
{
    job_.Start(data_);
    syncClock_.start();
}

void CLogoApp::OnSyncDone(bool live, bool complete)
{
    // After End, for instance when the window was closed, a late result neither writes sections
    // nor starts the player.
    if (ended_)
        return;
    DebugTrace("sync done in %lld ms, new set %s", static_cast<long long>(syncClock_.elapsed()),
               complete ? "complete"
               : live   ? "live without every file"
                        : "not live");
    Guarded("logo sections", [&] {
        if (live || complete)
            WriteLogoSections(folder_, *data_, complete);
        else
            seams_.messageBox(QStringLiteral("에러"));
    });
    Guarded("player launch", [&] { LaunchPlayer(); });
    End();
}

void CLogoApp::OnDialogClosed()
{
    // Closing the window ends the program without starting the player.
    if (!ended_)
        End();
}

void CLogoApp::OnTestCommand()
{
    if (ended_)
        return;
    Guarded("test command", [&] {
        const WholeFile list = ReadWholeFile(folder_ + "/adv_test.xml", kMaxListPageBytes);
        if (!list.Complete())
            return;
        // The job holds data_, so it is stopped before the test list is parsed into it.
        job_.Stop();
        // Text after the first NUL byte is dropped; without one, the whole file is parsed.
        if (ParseAdList(list.bytes.substr(0, list.bytes.find('\0')), *data_))
            StartSync();
    });
}

void CLogoApp::End()
{
    ended_ = true;
    job_.Stop();
    dialog_->hide();
    emit Ended();
}

} // namespace lodgeview
