#pragma once
// The deployment step's operating system on Linux: the player's local socket, the process list
// of /proc, renames that never replace, detached starts (pkexec for "runas") and a message box
// when there is a display.
#include "deploy/DeployStep.h"

#include <chrono>

namespace lodgeview {

class LinuxDeploySystem : public DeploySystem {
public:
    // How long an updater gets to end after SIGTERM, and again after SIGKILL.
    explicit LinuxDeploySystem(std::chrono::milliseconds endGrace = std::chrono::seconds(2));

    bool BringPlayerToFront() override;
    // Processes of the current user, by the file name of /proc/<pid>/exe (a replaced
    // executable's " (deleted)" left off); the step's own process is never among them.
    std::vector<int> ProcessesNamed(const std::string& name) override;
    // SIGTERM, then SIGKILL when the process is still there after the grace. A process counts
    // as ended once it is gone or a zombie.
    bool EndProcess(int pid) override;
    bool FileExists(const std::string& path) override;
    bool MoveFile(const std::string& from, const std::string& to) override;
    bool DeleteFile(const std::string& path) override;
    bool Start(const std::string& program, const std::vector<std::string>& args) override;
    bool StartElevated(const std::string& program, const std::vector<std::string>& args) override;
    bool IsNt6OrLater() override;
    std::optional<bool> RunsElevated() override;
    // Traced always; shown in a box only when a display is there, since a box on no screen
    // would wait for ever and stop the chain.
    void ShowMessage(const std::string& text) override;

private:
    std::chrono::milliseconds endGrace_;
};

} // namespace lodgeview
