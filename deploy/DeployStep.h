#pragma once
// RVDM, the window-less step of the start-up chain between the updater and the sync program:
// one pass that brings a running player to the front, or else adds the player's three media
// options, swaps in a delivered updater and starts the next program with the step's own
// arguments unchanged.
#include <optional>
#include <string>
#include <vector>

namespace lodgeview {

// What the step needs of the operating system. The real one is LinuxDeploySystem; tests give
// fakes, or the real one with a failure put in.
class DeploySystem {
public:
    virtual ~DeploySystem() = default;

    // True when a player was running and has been asked to come to the front.
    virtual bool BringPlayerToFront() = 0;

    // The user's running processes whose executable is named `name` without regard to case.
    virtual std::vector<int> ProcessesNamed(const std::string& name) = 0;
    // Ends the process and waits until it has ended; false when it could not be ended.
    virtual bool EndProcess(int pid) = 0;

    virtual bool FileExists(const std::string& path) = 0;
    // Fails when `to` exists: a move never replaces a file.
    virtual bool MoveFile(const std::string& from, const std::string& to) = 0;
    virtual bool DeleteFile(const std::string& path) = 0;

    // Starts `program` detached with `args`; false when it could not be started.
    virtual bool Start(const std::string& program, const std::vector<std::string>& args) = 0;
    // The same with administrator rights (the Windows shell's "runas").
    virtual bool StartElevated(const std::string& program, const std::vector<std::string>& args) = 0;

    // Windows NT 6 or later: the branch that hands over to RVRG. Never true on Linux.
    virtual bool IsNt6OrLater() = 0;
    // Whether the step runs with administrator rights; nothing when that cannot be asked.
    virtual std::optional<bool> RunsElevated() = 0;

    // A message box with one OK button.
    virtual void ShowMessage(const std::string& text) = 0;
};

// The files of an installation, from the step's own folder F. The updater lives beside F, in
// the AutoUpdate folder of F's parent.
struct DeployPaths {
    explicit DeployPaths(const std::string& ownFolder);

    std::string configFile;
    std::string newUpdater;
    std::string installedUpdater;
    std::string parkedUpdater;
    std::string elevatedSuccessor;
    std::string successor;
};

// Appends each required option missing from [PLAYER] OPTIONS (an exact, case-sensitive
// substring test), after [PLAYER] Delimiter, writing the file once per option added. OPTIONS is
// read whole however long it is. Throws IniError when a write fails.
void UpdatePlayerOptions(const std::string& configFile);

// A parked updater with no installed one (a swap cut short between its two moves) goes back
// into the installed updater's place: the server finder starts only that one, so until it is
// back the start-up chain stops before this step at every boot. Nothing is reported.
void RestoreParkedUpdater(DeploySystem& system, const DeployPaths& paths);

// When a new updater was delivered: ends every running updater (stopping at one that cannot be
// ended), parks the installed updater, moves the new one into its place and deletes the parked
// one. A parked updater left by an earlier swap is deleted first when an installed one is
// present; when the new one cannot be moved in, the parked one goes back, so the installation
// never loses its updater. Nothing is reported.
void SwapUpdater(DeploySystem& system, const DeployPaths& paths);

// The step's single pass. `ownFolder` is the folder of the step's executable, nothing when it
// cannot be found; `args` are passed on unchanged.
class CRVDMApp {
public:
    CRVDMApp(DeploySystem& system, std::optional<std::string> ownFolder, std::vector<std::string> args);
    void InitInstance();

private:
    DeploySystem& system_;
    std::optional<std::string> ownFolder_;
    std::vector<std::string> args_;
};

} // namespace lodgeview
