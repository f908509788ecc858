#include "deploy/DeployStep.h"

#include "platform/HandlerGuard.h"
#include "platform/Trace.h"
#include "player/config/IniFile.h"
#include "player/config/PlayerOptions.h"

#include <filesystem>

namespace lodgeview {
namespace {

constexpr char kNoOwnPath[] = "파일 경로를 찾을 수 없습니다.";
constexpr char kNoProcessToken[] = "OpenProcessToken";

} // namespace

DeployPaths::DeployPaths(const std::string& ownFolder)
{
    const std::filesystem::path folder = std::filesystem::path(ownFolder).lexically_normal();
    // A folder given with its trailing "/" has an empty file name; the folder itself is meant.
    const std::filesystem::path own = folder.has_filename() ? folder : folder.parent_path();
    const std::filesystem::path updaters = own.parent_path() / "AutoUpdate";
    configFile = (own / "NGTV.ini").string();
    newUpdater = (own / "NRVAU").string();
    installedUpdater = (updaters / "RVAU").string();
    parkedUpdater = (updaters / "__RVAU").string();
    elevatedSuccessor = (own / "RVRG").string();
    successor = (own / "OvlSync").string();
}

void UpdatePlayerOptions(const std::string& configFile)
{
    // Read whole: a value cut to the Windows tool's 259 characters and written back would lose
    // the options behind the cut.
    std::string options = ReadIniText(configFile, "PLAYER", "OPTIONS", "", std::string::npos);
    const std::string delimiter = ReadIniText(configFile, "PLAYER", "Delimiter", "", kToolIniValueMax);
    for (const char* option : kRequiredPlayerOptions) {
        if (options.find(option) != std::string::npos)
            continue;
        options += delimiter + option;
        WriteIniText(configFile, "PLAYER", "OPTIONS", options);
    }
}

void RestoreParkedUpdater(DeploySystem& system, const DeployPaths& paths)
{
    if (!system.FileExists(paths.parkedUpdater) || system.FileExists(paths.installedUpdater))
        return;
    Trace(system.MoveFile(paths.parkedUpdater, paths.installedUpdater)
              ? "put the parked updater back: " + paths.installedUpdater
              : "cannot put the parked updater back: " + paths.parkedUpdater);
}

void SwapUpdater(DeploySystem& system, const DeployPaths& paths)
{
    if (!system.FileExists(paths.newUpdater))
        return;
    for (const int pid : system.ProcessesNamed("RVAU")) {
        if (!system.EndProcess(pid)) {
            Trace("updater process " + std::to_string(pid) + " could not be ended");
            break;
        }
    }
    // Left by a swap that stopped half-way; as long as it stays, parking fails and no later
    // swap gets through.
    if (system.FileExists(paths.parkedUpdater) && system.FileExists(paths.installedUpdater) &&
        !system.DeleteFile(paths.parkedUpdater))
        Trace("cannot delete the leftover " + paths.parkedUpdater);
    if (!system.MoveFile(paths.installedUpdater, paths.parkedUpdater)) {
        Trace("updater swap stopped: cannot park " + paths.installedUpdater);
        return;
    }
    if (!system.MoveFile(paths.newUpdater, paths.installedUpdater)) {
        Trace("updater swap stopped: cannot move " + paths.newUpdater + " into place");
        if (!system.MoveFile(paths.parkedUpdater, paths.installedUpdater))
            Trace("cannot put the parked updater back: " + paths.parkedUpdater);
        return;
    }
    if (!system.DeleteFile(paths.parkedUpdater))
        Trace("cannot delete " + paths.parkedUpdater);
}

CRVDMApp::CRVDMApp(DeploySystem& system, std::optional<std::string> ownFolder, std::vector<std::string> args)
    : system_(system), ownFolder_(std::move(ownFolder)), args_(std::move(args))
{}

void CRVDMApp::InitInstance()
{
    // Before anything else, a running player included: the updater is what the next boot starts.
    if (ownFolder_)
        RestoreParkedUpdater(system_, DeployPaths(*ownFolder_));
    if (system_.BringPlayerToFront())
        return;
    if (!ownFolder_) {
        system_.ShowMessage(kNoOwnPath);
        return;
    }
    const DeployPaths paths(*ownFolder_);
    // Neither a failed write nor a failed swap keeps the chain from going on.
    Guarded("player options", [&] { UpdatePlayerOptions(paths.configFile); });
    SwapUpdater(system_, paths);
    if (system_.IsNt6OrLater()) {
        // Asked as the Windows tool asks it; the answer changes nothing.
        if (!system_.RunsElevated())
            system_.ShowMessage(kNoProcessToken);
        if (!system_.StartElevated(paths.elevatedSuccessor, args_))
            Trace("cannot start " + paths.elevatedSuccessor);
    } else {
        // Each program of the start-up chain traces its hand-over: the chain's log tells where its time goes.
        Trace((system_.Start(paths.successor, args_) ? "started " : "cannot start ") + paths.successor);
    }
}

} // namespace lodgeview
