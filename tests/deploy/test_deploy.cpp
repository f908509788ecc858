// The deployment step: the player options against real INI files, the pass and the updater
// swap against a fake system, the Linux system with stand-in updater processes, and the RVDM
// program itself in a temporary installation.
#include "deploy/DeployStep.h"
#include "deploy/LinuxDeploySystem.h"
#include "platform/PlayerFront.h"
#include "player/config/IniFile.h"

#include "RunProgram.h"
#include "SpinEventLoop.h"
#include "TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <map>
#include <set>
#include <string>
#include <vector>

// The process environment, handed to posix_spawn so the spawned copies of sleep inherit it.
extern char** environ;

namespace lodgeview {
namespace {

namespace fs = std::filesystem;
using test::SpinUntil;
using test::TempFolder;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Gives the file's inode number, or 0 when stat fails; a new inode for the same path shows that
// the file was replaced rather than left as it was.
ino_t Inode(const std::string& path)
{
    struct stat st = {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// ---- player options -------------------------------------------------------------------------

TEST(PlayerOptions, MissingOptionsAreAppendedAfterTheDelimiter)
{
    // 1 + 300 + 20 = 321 characters, past 259; "no-video-title-show" appears only at the end, yet
    // it is not appended again.
    const std::string longValue = ":" + std::string(300, 'x') + "|no-video-title-show";
    // Each case holds the INI text and the OPTIONS value expected afterwards: missing options
    // follow in the order sub-filter, aspect-ratio, no-video-title-show, each after the Delimiter
    // value, or with nothing between them when there is no Delimiter key. The match is
    // case-sensitive, so "Sub-Filter=logo" does not count.
    const struct {
        const char* name;
        std::string file;
        std::string options;
    } cases[] = {
        {"an option of the site's", "[PLAYER]\r\nOPTIONS=:vout-filter=deinterlace\r\nDelimiter=|\r\n",
         ":vout-filter=deinterlace|sub-filter=logo|aspect-ratio=16:9|no-video-title-show"},
        {"empty", "[PLAYER]\r\nOPTIONS=\r\nDelimiter=|\r\n", "|sub-filter=logo|aspect-ratio=16:9|no-video-title-show"},
        {"aspect ratio only", "[PLAYER]\r\nOPTIONS=aspect-ratio=16:9\r\nDelimiter=|\r\n",
         "aspect-ratio=16:9|sub-filter=logo|no-video-title-show"},
        {"no delimiter", "[PLAYER]\r\nOPTIONS=:a\r\n", ":asub-filter=logoaspect-ratio=16:9no-video-title-show"},
        {"other letter case", "[PLAYER]\r\nOPTIONS=Sub-Filter=logo\r\nDelimiter=|\r\n",
         "Sub-Filter=logo|sub-filter=logo|aspect-ratio=16:9|no-video-title-show"},
        {"longer than 259 characters", "[PLAYER]\r\nOPTIONS=" + longValue + "\r\nDelimiter=|\r\n",
         longValue + "|sub-filter=logo|aspect-ratio=16:9"},
        {"lines ending in CR CR LF", "[PLAYER]\r\r\nOPTIONS=:vout-filter=deinterlace\r\r\nDelimiter=|\r\r\n",
         ":vout-filter=deinterlace|sub-filter=logo|aspect-ratio=16:9|no-video-title-show"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new folder, so no file carries over between cases.
        const TempFolder folder;
        folder.Put("NGTV.ini", c.file);
        UpdatePlayerOptions(folder.Path("NGTV.ini"));
        // The last argument is std::string::npos here, while the whole 321-character value is
        // expected back.
        EXPECT_EQ(ReadIniText(folder.Path("NGTV.ini"), "PLAYER", "OPTIONS", "", std::string::npos), c.options);
    }
}

TEST(PlayerOptions, AllPresentLeavesTheFileUnwrittenAndAMissingFileIsCreated)
{
    const TempFolder folder;
    // All three options are present, in another order, between other separators and with LF line
    // ends, so nothing is appended.
    const std::string present = "[PLAYER]\nOPTIONS=no-video-title-show|:aspect-ratio=16:9 :sub-filter=logo\n";
    folder.Put("NGTV.ini", present);
    // The inode is compared as well as the text, because identical bytes alone would not show that
    // the file was rewritten.
    const ino_t before = Inode(folder.Path("NGTV.ini"));
    UpdatePlayerOptions(folder.Path("NGTV.ini"));
    EXPECT_EQ(folder.Get("NGTV.ini"), present);
    EXPECT_EQ(Inode(folder.Path("NGTV.ini")), before) << "rewritten";

    const TempFolder empty;
    // A missing file is created with CR LF line ends and, with no Delimiter key, the options run
    // together.
    UpdatePlayerOptions(empty.Path("NGTV.ini"));
    EXPECT_EQ(empty.Get("NGTV.ini"), "[PLAYER]\r\nOPTIONS=sub-filter=logoaspect-ratio=16:9no-video-title-show\r\n");
}

// ---- the pass and the swap against a fake system --------------------------------------------

// Files are names with a content tag; every call that changes something is logged in order.
class FakeDeploySystem : public DeploySystem {
public:
    // Returned by BringPlayerToFront: true stands for a player that was found running.
    bool playerRunning = false;
    bool nt6 = false;
    // Returned by RunsElevated; std::nullopt makes the pass show a message and still start the
    // step elevated (see Nt6StartsTheRegistrationStepElevatedInstead).
    std::optional<bool> elevated = false;
    // Process ids reported only for the exact name "RVAU".
    std::vector<int> updaters;
    // Ids for which EndProcess reports failure.
    std::set<int> unendable;
    // Path to a content tag; the tag follows the file through moves.
    std::map<std::string, std::string> files;
    std::set<std::string> refusedMoves; // by source
    // Changes in call order, as "front", "end <pid>", "move <from> <to>", "delete <name>", "start
    // ...", "message ...".
    std::vector<std::string> log;

    bool BringPlayerToFront() override
    {
        log.push_back("front");
        return playerRunning;
    }
    std::vector<int> ProcessesNamed(const std::string& name) override { return name == "RVAU" ? updaters : std::vector<int>{}; }
    bool EndProcess(int pid) override
    {
        log.push_back("end " + std::to_string(pid));
        return unendable.count(pid) == 0;
    }
    bool FileExists(const std::string& path) override { return files.count(path) != 0; }
    bool MoveFile(const std::string& from, const std::string& to) override
    {
        // A move is refused when the source is missing, the target exists (a move never replaces)
        // or the source is listed in refusedMoves; a refused move leaves no log entry.
        if (files.count(from) == 0 || files.count(to) != 0 || refusedMoves.count(from) != 0)
            return false;
        files[to] = files[from];
        files.erase(from);
        log.push_back("move " + Name(from) + " " + Name(to));
        return true;
    }
    bool DeleteFile(const std::string& path) override
    {
        // The entry is logged before the erase, so a delete of a missing file still shows in the
        // log.
        log.push_back("delete " + Name(path));
        return files.erase(path) != 0;
    }
    bool Start(const std::string& program, const std::vector<std::string>& args) override
    {
        // Each argument is logged in brackets, so blanks and empty arguments stay visible: {"a",
        // ""} logs " [a] []".
        log.push_back("start " + program + Joined(args));
        return true;
    }
    bool StartElevated(const std::string& program, const std::vector<std::string>& args) override
    {
        log.push_back("start elevated " + program + Joined(args));
        return true;
    }
    bool IsNt6OrLater() override { return nt6; }
    std::optional<bool> RunsElevated() override { return elevated; }
    void ShowMessage(const std::string& text) override { log.push_back("message " + text); }

private:
    // Only the file name is logged, so expected logs do not depend on folders.
    static std::string Name(const std::string& path) { return fs::path(path).filename().string(); }
    static std::string Joined(const std::vector<std::string>& args)
    {
        std::string text;
        for (const std::string& arg : args)
            text += " [" + arg + "]";
        return text;
    }
};

// Paths shared by the tests against the fake system; nothing is created on disk.
const DeployPaths kPaths("/inst/bin");

TEST(DeployPaths, TheUpdaterLivesBesideTheToolsFolder)
{
    // The folder with and without a trailing slash must give the same paths.
    for (const char* folder : {"/inst/bin", "/inst/bin/"}) {
        const DeployPaths paths(folder);
        EXPECT_EQ(paths.configFile, "/inst/bin/NGTV.ini");
        EXPECT_EQ(paths.newUpdater, "/inst/bin/NRVAU");
        // The installed updater sits in AutoUpdate beside the tools folder, under their common
        // parent.
        EXPECT_EQ(paths.installedUpdater, "/inst/AutoUpdate/RVAU");
        EXPECT_EQ(paths.parkedUpdater, "/inst/AutoUpdate/__RVAU");
        EXPECT_EQ(paths.elevatedSuccessor, "/inst/bin/RVRG");
        EXPECT_EQ(paths.successor, "/inst/bin/OvlSync");
    }
}

TEST(UpdaterSwap, StopsWhereTheInstallationWouldLoseItsUpdater)
{
    using Files = std::map<std::string, std::string>;
    const std::string fresh = kPaths.newUpdater, installed = kPaths.installedUpdater, parked = kPaths.parkedUpdater;
    // Each case gives the files, the unendable ids and the refused move sources, then the exact
    // log and files expected. As traced here, running copies are ended until one refuses, an old
    // parked copy is deleted, the installed one is parked, the new one moves in and the parked one
    // is deleted; a refused move-in puts the parked one back, and with nothing installed nothing
    // moves.
    const struct {
        const char* name;
        Files files;
        std::set<int> unendable;
        std::set<std::string> refusedMoves;
        std::vector<std::string> log;
        Files after;
    } cases[] = {
        {"no new updater", {{installed, "old"}}, {}, {}, {}, {{installed, "old"}}},
        {"both running copies ended first",
         {{fresh, "new"}, {installed, "old"}},
         {},
         {},
         {"end 11", "end 12", "move RVAU __RVAU", "move NRVAU RVAU", "delete __RVAU"},
         {{installed, "new"}}},
        {"a copy that cannot be ended stops the ending only",
         {{fresh, "new"}, {installed, "old"}},
         {11},
         {},
         {"end 11", "move RVAU __RVAU", "move NRVAU RVAU", "delete __RVAU"},
         {{installed, "new"}}},
        {"a parked updater left by an earlier swap",
         {{fresh, "new"}, {installed, "old"}, {parked, "older"}},
         {},
         {},
         {"end 11", "end 12", "delete __RVAU", "move RVAU __RVAU", "move NRVAU RVAU", "delete __RVAU"},
         {{installed, "new"}}},
        {"the new one cannot be moved in: the old one goes back",
         {{fresh, "new"}, {installed, "old"}},
         {},
         {fresh},
         {"end 11", "end 12", "move RVAU __RVAU", "move __RVAU RVAU"},
         {{fresh, "new"}, {installed, "old"}}},
        {"nothing installed to park",
         {{fresh, "new"}, {parked, "older"}},
         {},
         {},
         {"end 11", "end 12"},
         {{fresh, "new"}, {parked, "older"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDeploySystem system;
        // Two updaters run, 11 and 12, in every case.
        system.updaters = {11, 12};
        system.files = c.files;
        system.unendable = c.unendable;
        system.refusedMoves = c.refusedMoves;
        // SwapUpdater is called by itself, without the rest of the pass.
        SwapUpdater(system, kPaths);
        EXPECT_THAT(system.log, ElementsAreArray(c.log));
        EXPECT_EQ(system.files, c.after);
    }
}

// Runs the whole pass through CRVDMApp::InitInstance against the fake system and returns what it
// logged.
class DeployPass : public ::testing::Test {
protected:
    std::vector<std::string> Run(std::optional<std::string> ownFolder)
    {
        // Passing std::nullopt for the folder stands for a step that could not find its own path.
        CRVDMApp(system, std::move(ownFolder), args).InitInstance();
        return system.log;
    }
    const TempFolder folder;
    // The arguments include blanks, quotes and an empty string, so any change while passing them
    // on would show in the log.
    const std::vector<std::string> args{"127.0.0.5", ":8080", "with \"quotes\" and blanks", ""};
    const std::string passedOn = " [127.0.0.5] [:8080] [with \"quotes\" and blanks] []"; // as the fake logs them
    FakeDeploySystem system;
};

TEST_F(DeployPass, ARunningPlayerIsOnlyBroughtToTheFront)
{
    system.playerRunning = true;
    // A new updater is delivered and one updater runs, yet nothing beyond "front" may happen.
    system.files = {{folder.Path("NRVAU"), "new"}};
    system.updaters = {11};
    EXPECT_THAT(Run(folder.path().string()), ElementsAre("front"));
    // No file, NGTV.ini included, may appear in the folder.
    EXPECT_TRUE(folder.Names().empty()) << "NGTV.ini written";
}

TEST_F(DeployPass, WithoutItsOwnPathTheStepOnlySaysSo)
{
    // Without its own folder the step brings nothing up, shows its message and starts nothing.
    EXPECT_THAT(Run(std::nullopt), ElementsAre("front", "message 파일 경로를 찾을 수 없습니다."));
}

TEST_F(DeployPass, OlderSystemsStartTheSyncProgramWithTheArgumentsUnchanged)
{
    // With nt6 false, OvlSync is started unelevated with the arguments as given.
    EXPECT_THAT(Run(folder.path().string()), ElementsAre("front", "start " + folder.Path("OvlSync") + passedOn));
    // NGTV.ini did not exist, so it is created and, with no Delimiter, the options run together.
    EXPECT_EQ(ReadIniText(folder.Path("NGTV.ini"), "PLAYER", "OPTIONS", ""),
              "sub-filter=logoaspect-ratio=16:9no-video-title-show");
}

TEST_F(DeployPass, Nt6StartsTheRegistrationStepElevatedInstead)
{
    // With nt6 true, RVRG in the same folder is started elevated instead of OvlSync.
    system.nt6 = true;
    const std::string elevated = "start elevated " + folder.Path("RVRG") + passedOn;
    EXPECT_THAT(Run(folder.path().string()), ElementsAre("front", elevated));

    system.log.clear();
    // When RunsElevated cannot tell, the message "OpenProcessToken" comes first and the elevated
    // start still follows.
    system.elevated = std::nullopt;
    EXPECT_THAT(Run(folder.path().string()), ElementsAre("front", "message OpenProcessToken", elevated));
}

TEST_F(DeployPass, AFailedOptionsWriteDoesNotStopTheChain)
{
    fs::create_directory(folder.Path("NGTV.ini")); // neither readable as a file nor replaceable
    // Even so, the start of OvlSync follows as usual.
    EXPECT_THAT(Run(folder.path().string()), ElementsAre("front", "start " + folder.Path("OvlSync") + passedOn));
}

// A swap cut short between its two moves leaves only the parked updater: it goes back first of
// all, whatever the pass does then.
TEST_F(DeployPass, AParkedUpdaterWithNoInstalledOneGoesBackFirst)
{
    using Files = std::map<std::string, std::string>;
    // Paths inside the temporary folder, because the pass works from the folder it is given; the
    // fake's files are keyed by them.
    const DeployPaths paths(folder.path().string());
    const std::string start = "start " + folder.Path("OvlSync") + passedOn;
    // A parked updater with no installed one is moved back before "front", even when the player
    // runs and the pass stops there; with a new updater delivered the swap follows; beside an
    // installed one it is left alone.
    const struct {
        const char* name;
        bool playerRunning;
        Files files;
        std::vector<std::string> log;
        Files after;
    } cases[] = {
        {"parked only",
         false,
         {{paths.parkedUpdater, "old"}},
         {"move __RVAU RVAU", "front", start},
         {{paths.installedUpdater, "old"}}},
        {"parked only, the player running",
         true,
         {{paths.parkedUpdater, "old"}},
         {"move __RVAU RVAU", "front"},
         {{paths.installedUpdater, "old"}}},
        {"parked only, a new one delivered",
         false,
         {{paths.parkedUpdater, "old"}, {paths.newUpdater, "new"}},
         {"move __RVAU RVAU", "front", "end 11", "move RVAU __RVAU", "move NRVAU RVAU", "delete __RVAU", start},
         {{paths.installedUpdater, "new"}}},
        {"parked beside an installed one",
         false,
         {{paths.parkedUpdater, "older"}, {paths.installedUpdater, "old"}},
         {"front", start},
         {{paths.parkedUpdater, "older"}, {paths.installedUpdater, "old"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fake for each case, so neither log nor files carry over, while the folder is
        // reused.
        system = FakeDeploySystem();
        system.playerRunning = c.playerRunning;
        system.updaters = {11};
        system.files = c.files;
        EXPECT_THAT(Run(folder.path().string()), ElementsAreArray(c.log));
        EXPECT_EQ(system.files, c.after);
    }
}

// ---- the Linux system with stand-in updaters ------------------------------------------------

// A running copy of sleep under a name of the test's choosing, collected when the test ends.
class Sleeper {
public:
    // /usr/bin/sleep is copied to the chosen name so the process runs under that name, for 60
    // seconds.
    Sleeper(const TempFolder& folder, const std::string& name)
    {
        const std::string path = folder.Path(name);
        fs::create_directories(fs::path(path).parent_path());
        // The copy is made only once, so two sleepers may share one path.
        if (!fs::exists(path))
            fs::copy_file("/usr/bin/sleep", path);
        char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("60"), nullptr};
        // A failed spawn throws, which ends the test before any check runs.
        if (posix_spawn(&pid_, path.c_str(), nullptr, nullptr, argv, environ) != 0)
            throw std::runtime_error("cannot start " + path);
    }
    // Kills and reaps the process so no child is left behind when the test ends.
    ~Sleeper()
    {
        ::kill(pid_, SIGKILL);
        Collect();
    }
    Sleeper(const Sleeper&) = delete;
    Sleeper& operator=(const Sleeper&) = delete;

    int pid() const { return pid_; }
    // The signal that ended it, once it has ended; 0 while it runs.
    int EndedBy()
    {
        // waitpid with WNOHANG returns 0 while the process runs; once it is collected the signal
        // is kept in signal_, since a second collect would not find it. An exit without a signal
        // leaves 0.
        if (signal_ == 0 && Collect() == pid_ && WIFSIGNALED(status_))
            signal_ = WTERMSIG(status_);
        return signal_;
    }

private:
    pid_t Collect() { return ::waitpid(pid_, &status_, WNOHANG); }
    pid_t pid_ = 0;
    int status_ = 0;
    int signal_ = 0;
};

// Two RVAU copies in AutoUpdate, a lowercase rvau elsewhere, and a decoy named RVAU2 that must
// survive.
TEST(LinuxDeploySystem, SwapEndsEveryRunningUpdaterByNameInAnyLetterCase)
{
    const TempFolder folder;
    const DeployPaths paths(folder.Path("inst"));
    Sleeper first(folder, "AutoUpdate/RVAU"), second(folder, "AutoUpdate/RVAU"), lower(folder, "other/rvau"),
        decoy(folder, "other/RVAU2");
    // The inst folder is made after the sleepers, which have already made AutoUpdate and other.
    fs::create_directory(folder.Path("inst"));
    folder.Put("inst/NRVAU", "new updater");
    LinuxDeploySystem system;
    // Polls ProcessesNamed with SpinUntil until its ids compare as required with the three
    // expected ones, before the swap starts.
    ASSERT_TRUE(SpinUntil([&] {
        const std::vector<int> found = system.ProcessesNamed("RVAU");
        return std::set<int>(found.begin(), found.end()) >= std::set<int>{first.pid(), second.pid(), lower.pid()};
    }));

    SwapUpdater(system, paths);
    // The updaters must end by SIGTERM, not by the SIGKILL of the destructor.
    EXPECT_EQ(first.EndedBy(), SIGTERM);
    EXPECT_EQ(second.EndedBy(), SIGTERM);
    EXPECT_EQ(lower.EndedBy(), SIGTERM);
    // 0 means the decoy still runs.
    EXPECT_EQ(decoy.EndedBy(), 0);
    EXPECT_EQ(folder.Get("AutoUpdate/RVAU"), "new updater");
    // After a full swap neither the parked copy nor the new one is left in place.
    EXPECT_FALSE(fs::exists(paths.parkedUpdater));
    EXPECT_FALSE(fs::exists(paths.newUpdater));
}

// The real system with the new updater's move refused.
class MoveInRefused : public LinuxDeploySystem {
public:
    // Passes every move to the real system except those whose source is the refused path.
    explicit MoveInRefused(std::string refused) : refused_(std::move(refused)) {}
    bool MoveFile(const std::string& from, const std::string& to) override
    {
        // The comparison comes first, so a refused source never reaches the real MoveFile.
        return from != refused_ && LinuxDeploySystem::MoveFile(from, to);
    }

private:
    std::string refused_;
};

TEST(LinuxDeploySystem, MovesNeverReplaceAndAFailedSwapKeepsTheOldUpdater)
{
    const TempFolder folder;
    const DeployPaths paths(folder.Path("inst"));
    fs::create_directory(folder.Path("inst"));
    fs::create_directory(folder.Path("AutoUpdate"));
    folder.Put("inst/NRVAU", "new");
    folder.Put("AutoUpdate/RVAU", "old");
    // A parked copy left over, which the swap must clear before parking the installed one.
    folder.Put("AutoUpdate/__RVAU", "left by an earlier swap");

    LinuxDeploySystem system;
    // The real MoveFile refuses to replace an existing target and leaves it as it was.
    EXPECT_FALSE(system.MoveFile(paths.newUpdater, paths.installedUpdater));
    EXPECT_EQ(folder.Get("AutoUpdate/RVAU"), "old");

    MoveInRefused refusing(paths.newUpdater);
    // With the move-in refused, the leftover parked copy is gone, the old updater is back in place
    // and the new one stays in inst.
    SwapUpdater(refusing, paths);
    EXPECT_EQ(folder.Get("AutoUpdate/RVAU"), "old");
    EXPECT_FALSE(fs::exists(paths.parkedUpdater));
    EXPECT_EQ(folder.Get("inst/NRVAU"), "new");

    // The real system then completes the swap with the same files.
    SwapUpdater(system, paths);
    EXPECT_EQ(folder.Get("AutoUpdate/RVAU"), "new");
    EXPECT_FALSE(fs::exists(paths.newUpdater));
}

// ---- the program ----------------------------------------------------------------------------

// An installation in a temporary folder: a copy of RVDM (which finds its folder through its own
// executable), a sync program that records its arguments, one NUL-ended line each, and a new
// updater with a running old one in AutoUpdate beside it. The player's socket lives in the
// temporary folder, here one of the test's own, so a player elsewhere on the machine stays out.
class DeployProgram : public ::testing::Test {
protected:
    // TMPDIR is saved and then pointed into the test folder, so the player socket RVDM looks for
    // lies there; RVDM itself is copied from the LODGEVIEW_RVDM path.
    DeployProgram() : savedTmpDir(qgetenv("TMPDIR"))
    {
        fs::create_directory(folder.Path("tmp"));
        qputenv("TMPDIR", QByteArray::fromStdString(folder.Path("tmp")));
        fs::create_directory(folder.Path("inst"));
        fs::copy_file(LODGEVIEW_RVDM, folder.Path("inst/RVDM"));
        // The script writes each argument ended by a NUL to a .part file and then renames it, so
        // the .args file appears only when complete.
        folder.Put("inst/OvlSync", "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$0.args.part\" && mv \"$0.args.part\" \"$0.args\"\n");
        // Owner execute permission is added so RVDM can start the script.
        fs::permissions(folder.Path("inst/OvlSync"), fs::perms::owner_exec, fs::perm_options::add);
        folder.Put("inst/NGTV.ini", ini);
        folder.Put("inst/NRVAU", "new");
    }

    // Runs RVDM to its end while this process's event loop goes on (a player may listen here).
    void RunDeploy()
    {
        // RVDM must finish and exit with code 0.
        const test::ProgramRun rvdm = test::RunProgram(folder.Path("inst/RVDM"), arguments);
        ASSERT_TRUE(rvdm.finished);
        EXPECT_EQ(rvdm.exitCode, 0);
    }

    ~DeployProgram() override
    {
        // A null savedTmpDir means TMPDIR was unset before, which is told apart from an empty
        // value and restored as unset.
        if (savedTmpDir.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", savedTmpDir);
    }

    const QByteArray savedTmpDir;
    const TempFolder folder;
    const std::string ini = "[PLAYER]\r\nOPTIONS=:vout-filter=deinterlace\r\nDelimiter=|\r\n";
    // Includes two words, a quoted word and an empty argument, each of which must reach OvlSync
    // unchanged.
    const std::vector<std::string> arguments{"127.0.0.1", ":8080", "two words", "\"quoted\"", ""};
};

TEST_F(DeployProgram, HandsOverToTheSyncProgramInItsFolderWithItsArgumentsUnchanged)
{
    // An old updater running under the installed name, which the swap must end.
    Sleeper updater(folder, "AutoUpdate/RVAU");
    RunDeploy();

    // OvlSync may still run after RVDM has exited, so its file is polled.
    ASSERT_TRUE(SpinUntil([&] { return fs::exists(folder.Path("inst/OvlSync.args")); }));
    // The explicit length 36 keeps the embedded NULs: 9 + 5 + 9 + 8 + 0 characters plus five NUL
    // ends.
    EXPECT_EQ(folder.Get("inst/OvlSync.args"), std::string("127.0.0.1\0:8080\0two words\0\"quoted\"\0\0", 36));
    // The options were appended with the file's own delimiter.
    EXPECT_EQ(ReadIniText(folder.Path("inst/NGTV.ini"), "PLAYER", "OPTIONS", ""),
              ":vout-filter=deinterlace|sub-filter=logo|aspect-ratio=16:9|no-video-title-show");
    EXPECT_EQ(updater.EndedBy(), SIGTERM);
    EXPECT_EQ(folder.Get("AutoUpdate/RVAU"), "new");
}

TEST_F(DeployProgram, AnUpdaterLeftParkedIsPutBack)
{
    // No new updater this time, only a parked one.
    fs::remove(folder.Path("inst/NRVAU"));
    fs::create_directory(folder.Path("AutoUpdate"));
    folder.Put("AutoUpdate/__RVAU", "old");
    RunDeploy();

    // The parked copy is moved back under the installed name.
    EXPECT_EQ(folder.Get("AutoUpdate/RVAU"), "old");
    EXPECT_FALSE(fs::exists(folder.Path("AutoUpdate/__RVAU")));
    EXPECT_TRUE(SpinUntil([&] { return fs::exists(folder.Path("inst/OvlSync.args")); }));
}

TEST_F(DeployProgram, ARunningPlayerComesToTheFrontAndNothingElseHappens)
{
    Sleeper updater(folder, "AutoUpdate/RVAU");
    int requests = 0;
    // A listener in this process counts front requests; with TMPDIR redirected, RVDM finds it as
    // the running player.
    PlayerFrontListener player([&] { ++requests; });
    ASSERT_TRUE(player.Listen());
    RunDeploy();

    // Exactly one request arrives from RVDM.
    EXPECT_TRUE(SpinUntil([&] { return requests == 1; }));
    EXPECT_EQ(folder.Get("inst/NGTV.ini"), ini);
    // The updater still runs, since the pass stopped after bringing the player to the front.
    EXPECT_EQ(updater.EndedBy(), 0);
    EXPECT_EQ(folder.Get("inst/NRVAU"), "new");
    // Waits 300 milliseconds for a file that must not appear; SpinUntil returns false when the
    // time runs out.
    EXPECT_FALSE(SpinUntil([&] { return fs::exists(folder.Path("inst/OvlSync.args")); }, std::chrono::milliseconds(300)));
}

} // namespace
} // namespace lodgeview
