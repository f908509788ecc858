#pragma once
// The owner of OvlSync: asks the server for the ad/OSD list and, when it is new, runs the sync
// job with its window; then writes the logo sections and starts the player RVMC from the
// installation folder with OvlSync's own arguments. With nothing new, or a server that cannot
// be used, no window is shown and the player starts at once. Ended is signalled once, when the
// program is to end.
#include "adsync/HttpNet.h"
#include "adsync/MVK_XML_EX.h"
#include "adsync/SyncJob.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lodgeview {

class CLogoDlg;

// What the program does outside its window, replaced by fakes in tests.
struct LogoAppSeams {
    // Starts program with args, not waiting for it, in the current folder; 0 when it started,
    // else an error number (errno).
    std::function<int(const std::string& program, const std::vector<std::string>& args)> startProgram;
    // A modal box with text and one OK button, captioned with the program's name; returns
    // when it is closed.
    std::function<void(const QString& text)> messageBox;
};

LogoAppSeams SystemSeams();

class CLogoApp final : public QObject {
    Q_OBJECT
public:
    // folder: the installation folder; args: the program's arguments, passed on unchanged.
    CLogoApp(std::string folder, std::vector<std::string> args, LogoAppSeams seams, HttpNetLimits limits = {});
    ~CLogoApp() override;

    // Puts back a live set a stopped sync stranded (RestoreLiveSet) before anything else, and
    // makes writes past a file size limit fail (SIGXFSZ ignored) instead of ending the program.
    // Then asks for the list: a new one with files runs the sync with its window; a new one
    // without files is stored at once (its version recorded), like nothing new, with no window.
    void Start();
    CLogoDlg& Dialog() { return *dialog_; }

    // Starts <folder>/RVMC with the arguments; false, after the box
    // "( "<path>" )을 실행 할 수 없습니다. [Error:<number>]", when it cannot be started.
    bool LaunchPlayer();

signals:
    void Ended();

private:
    void StartSync();
    // Writes the logo sections of a sync that made something live (the version only when it was
    // complete), else shows the box "에러"; then starts the player and ends.
    void OnSyncDone(bool live, bool complete);
    void OnDialogClosed();
    // Runs adv_test.xml of the installation folder as a new list: a restart of the sync.
    void OnTestCommand();
    void End();

    const std::string folder_;
    const std::vector<std::string> args_;
    const LogoAppSeams seams_;
    const HttpNetLimits limits_;
    const std::shared_ptr<AdListData> data_ = std::make_shared<AdListData>();
    std::unique_ptr<CLogoDlg> dialog_;
    SyncJob job_;
    QElapsedTimer syncClock_;
    bool ended_ = false;
};

} // namespace lodgeview
