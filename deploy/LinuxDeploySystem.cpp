/*
 * Carries out the deployment step's system work on Linux. Processes are found by scanning /proc
 * for numeric entries owned by the effective user and comparing the file name of each one's exe
 * link. They are ended with SIGTERM and then SIGKILL, polling /proc/<pid>/stat until each is gone
 * or a zombie. Moves and starts go to platform helpers, deletes to unlink, and elevated starts put
 * pkexec in front of the program. Messages always go to the trace and appear in a Qt box only when
 * DISPLAY or WAYLAND_DISPLAY is set.
 */
#include "deploy/LinuxDeploySystem.h"

#include "platform/AsciiText.h"
#include "platform/FileMoves.h"
#include "platform/PlayerFront.h"
#include "platform/ProgramStart.h"
#include "platform/Text.h"
#include "platform/Trace.h"

#include <QApplication>
#include <QMessageBox>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <thread>

namespace lodgeview {
namespace {

namespace fs = std::filesystem;

// Gone, or a zombie that only waits for its parent to collect it.
bool HasEnded(int pid)
{
    // A missing stat file, as for a pid that is not there or has been reaped, yields no line and
    // so counts as ended.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text))
        return true;
    // The state follows the command name, which is in parentheses and may hold any character.
    const std::size_t close = text.rfind(')');
    // The last ')' is searched for because a name may hold ')' itself: for "42 (a) b) S 1" close
    // is 8 and the state at 10 is 'S'; a line too short for a blank and a letter after it counts
    // as ended.
    if (close == std::string::npos || close + 2 >= text.size())
        return true;
    const char state = text[close + 2];
    return state == 'Z' || state == 'X';
}

bool WaitUntilEnded(int pid, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // HasEnded is tried before the deadline, so even a zero limit gives one check; after that it
    // polls every 10 ms.
    while (!HasEnded(pid)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace

LinuxDeploySystem::LinuxDeploySystem(std::chrono::milliseconds endGrace) : endGrace_(endGrace) {}

bool LinuxDeploySystem::BringPlayerToFront() { return RequestPlayerToFront(); }

std::vector<int> LinuxDeploySystem::ProcessesNamed(const std::string& name)
{
    constexpr std::string_view kReplaced = " (deleted)";
    std::vector<int> pids;
    std::error_code ec;
    // An error while listing /proc ends the scan with whatever was found so far instead of
    // throwing.
    for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        // Entries that do not read as a number are not process directories and are skipped.
        const std::optional<int> pid = ReadInteger<int>(entry);
        if (!pid)
            continue;
        struct stat owner = {};
        // The owner of /proc/<pid> stands for the process's user; other users' processes are
        // skipped, and so is the step's own pid, so it never ends itself.
        if (*pid == ::getpid() || ::stat(it->path().c_str(), &owner) != 0 || owner.st_uid != ::geteuid())
            continue;
        std::error_code linkError;
        // A process that vanished or whose exe link cannot be read is skipped.
        std::string exe = fs::read_symlink(it->path() / "exe", linkError).filename().string();
        if (linkError)
            continue;
        // A program whose file was replaced on disk has " (deleted)" after its link target;
        // cutting it lets such a program still match its name.
        if (exe.size() > kReplaced.size() && exe.compare(exe.size() - kReplaced.size(), kReplaced.size(), kReplaced) == 0)
            exe.resize(exe.size() - kReplaced.size());
        if (EqualsIgnoringAsciiCase(exe, name))
            pids.push_back(*pid);
    }
    std::sort(pids.begin(), pids.end());
    return pids;
}

bool LinuxDeploySystem::EndProcess(int pid)
{
    // ESRCH means the process was already gone, which counts as ended; any other failure to signal
    // counts as not ended.
    if (::kill(pid, SIGTERM) != 0)
        return errno == ESRCH;
    if (WaitUntilEnded(pid, endGrace_))
        return true;
    ::kill(pid, SIGKILL);
    // SIGKILL gets a second full grace; false here means the process outlived both.
    return WaitUntilEnded(pid, endGrace_);
}

bool LinuxDeploySystem::FileExists(const std::string& path) { return PathExists(path); }

bool LinuxDeploySystem::MoveFile(const std::string& from, const std::string& to) { return RenameNoReplace(from, to); }

bool LinuxDeploySystem::DeleteFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool LinuxDeploySystem::Start(const std::string& program, const std::vector<std::string>& args)
{
    return StartDetached(program, args) == 0;
}

bool LinuxDeploySystem::StartElevated(const std::string& program, const std::vector<std::string>& args)
{
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    // pkexec receives the program as its first word, followed by the arguments unchanged.
    return StartDetached("pkexec", words) == 0;
}

bool LinuxDeploySystem::IsNt6OrLater() { return false; }

// Effective uid 0 counts as elevated, so the answer is always known here.
std::optional<bool> LinuxDeploySystem::RunsElevated() { return ::geteuid() == 0; }

void LinuxDeploySystem::ShowMessage(const std::string& text)
{
    Trace(text);
    // Without an X or Wayland display the text goes only to the trace.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return;
    // The step has no application object of its own: it needs one only for this box.
    int argc = 1;
    char name[] = "RVDM";
    char* argv[] = {name, nullptr};
    // QApplication keeps references to argc and argv, so both must outlive it; they do, since app
    // is destroyed when this function returns.
    QApplication app(argc, argv);
    QMessageBox::information(nullptr, "RVDM", QString::fromStdString(text), QMessageBox::Ok);
}

} // namespace lodgeview
