#include "player/config/IniFile.h"

#include "platform/Text.h"

#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TempFolder.h"

namespace lodgeview {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;
using ::testing::ElementsAre;

// Gives each test its own empty temporary folder, and Path names a file inside it.
class IniFileTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return folder_.Path(name); }

    TempFolder folder_;
};

// Mixed line endings, blanks everywhere, a comment, an empty value, duplicate keys and sections.
constexpr char kSettings[] = "; lodgeview settings\n"
                             "[Options]\r\n"
                             "  Volume =  12 \t\r\n"
                             "Url=http://vod/a?b=c|d \n"
                             "VOLUME=99\n"
                             "Empty=\n"
                             "\n"
                             " [ Network ] ; uplink\n"
                             "Host\t= 10.0.0.1\r\n"
                             "[OPTIONS]\n"
                             "Late=yes\n";

// [Options] holds Volume twice, so 12 wins over VOLUME=99. The header " [ Network ] ; uplink"
// shows that blanks inside the brackets and a comment after them are dropped. Url is split at its
// first '=' only and keeps '|'. Late lives only in the second, duplicate [OPTIONS], which reads
// never reach.
TEST_F(IniFileTest, ReadsFirstMatchIgnoringCaseAndBlanks)
{
    folder_.Put("settings.ini", kSettings);
    const struct {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"Options", "Volume", "12"},
        {"options", "VOLUME", "12"},
        {" Options\t", " Volume ", "12"},
        {"Options", "Url", "http://vod/a?b=c|d"},
        {"Options", "Empty", ""},
        {"network", "HOST", "10.0.0.1"},
        {"Options", "Late", "(default)"}, // only in the second [OPTIONS]
        {"Options", "Missing", "(default)"},
        {"Missing", "Volume", "(default)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadIniText(Path("settings.ini"), c.section, c.key, "(default)"), c.expected)
            << "[" << c.section << "] " << c.key;
}

// A line ends at CR, LF or CR LF, whatever wrote the file: no value keeps a CR, and a write keeps
// the other lines as they are.
TEST(IniFileLineEnds, CrLfOrEitherAloneEndsALine)
{
    // Traced on the first case: "OPTIONS=a|b\r\r\n" is the line OPTIONS=a|b ended by the first CR,
    // then a blank line ended by "\r\n". The write replaces only the first with "OPTIONS=new\r\n"
    // and keeps the blank one. In the last case Delimiter=| ends at its first CR, so the new key
    // goes right after that CR and before the blank "\r\n" line.
    const struct {
        const char* name;
        std::string before;
        std::string value; // of [PLAYER] OPTIONS as read
        std::string after; // once OPTIONS is written "new"
    } cases[] = {
        {"CR CR LF", "[PLAYER]\r\r\nOPTIONS=a|b\r\r\nDelimiter=|\r\r\n", "a|b",
         "[PLAYER]\r\r\nOPTIONS=new\r\n\r\nDelimiter=|\r\r\n"},
        {"CR alone", "[PLAYER]\rOPTIONS= a|b \rDelimiter=|\r", "a|b", "[PLAYER]\rOPTIONS=new\r\nDelimiter=|\r"},
        {"CR alone, unterminated", "[PLAYER]\rOPTIONS=a|b", "a|b", "[PLAYER]\rOPTIONS=new\r\n"},
        {"LF CR", "[PLAYER]\n\rOPTIONS=a|b\n\r", "a|b", "[PLAYER]\n\rOPTIONS=new\r\n\r"},
        {"CR LF", "[PLAYER]\r\nOPTIONS=a|b\r\n", "a|b", "[PLAYER]\r\nOPTIONS=new\r\n"},
        {"a key added after CR CR LF lines", "[PLAYER]\r\r\nDelimiter=|\r\r\n", "(default)",
         "[PLAYER]\r\r\nDelimiter=|\rOPTIONS=new\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFolder folder;
        folder.Put("NGTV.ini", c.before);
        const std::string file = folder.Path("NGTV.ini");
        EXPECT_EQ(ReadIniText(file, "PLAYER", "OPTIONS", "(default)"), c.value);
        // Exactly one section comes out even where a CR alone ends a line, so no header runs on
        // into the next line.
        EXPECT_THAT(ReadIniSectionNames(file), ElementsAre("PLAYER"));
        WriteIniText(file, "PLAYER", "OPTIONS", "new");
        EXPECT_EQ(folder.Get("NGTV.ini"), c.after);
        EXPECT_EQ(ReadIniText(file, "PLAYER", "OPTIONS", ""), "new");
    }
}

// Options and OPTIONS count as one section, listed once under the spelling met first, and a
// missing file gives an empty list.
TEST_F(IniFileTest, ListsEachSectionOnceInFileOrder)
{
    folder_.Put("settings.ini", kSettings);
    EXPECT_THAT(ReadIniSectionNames(Path("settings.ini")), ElementsAre("Options", "Network"));
    EXPECT_TRUE(ReadIniSectionNames(Path("none.ini")).empty());
}

// Reading a missing file, or asking whether it has a section, must leave the folder empty.
TEST_F(IniFileTest, MissingFileReadsDefaultAndIsNotCreated)
{
    EXPECT_EQ(ReadIniText(Path("none.ini"), "Options", "Volume", "7"), "7");
    EXPECT_FALSE(IniSectionExists(Path("none.ini"), "Options"));
    EXPECT_TRUE(folder_.Names().empty());
}

// Without a limit the player's kPlayerIniValueMax applies, and the tool's limit can be passed
// instead. The cut comes after trimming, so "   abcdef  " with 3 gives "abc". A default is cut
// too: "defaultvalue" with 7 gives "default".
TEST_F(IniFileTest, CutsValueAndDefaultToMaxLength)
{
    const std::string longValue(3000, 'v');
    folder_.Put("long.ini", "[A]\nlong=" + longValue + "\nshort=   abcdef  \n");
    const std::string file = Path("long.ini");
    EXPECT_EQ(ReadIniText(file, "A", "long", ""), longValue.substr(0, kPlayerIniValueMax));
    EXPECT_EQ(ReadIniText(file, "A", "long", "", kToolIniValueMax), longValue.substr(0, kToolIniValueMax));
    EXPECT_EQ(ReadIniText(file, "A", "short", "", 6), "abcdef");
    EXPECT_EQ(ReadIniText(file, "A", "short", "", 3), "abc"); // trimmed before it is cut
    EXPECT_EQ(ReadIniText(file, "A", "missing", "defaultvalue", 7), "default");
}

// When the exact name is missing, the file is found ignoring case. So ngtv.ini reaches NGTV.INI,
// and a write changes that file rather than creating a second one.
TEST_F(IniFileTest, FileNameMatchesIgnoringCase)
{
    folder_.Put("NGTV.INI", "[Setup]\r\nRoom=101\r\n");
    EXPECT_EQ(ReadIniText(Path("NGTV.ini"), "Setup", "Room", ""), "101");
    WriteIniText(Path("ngtv.ini"), "Setup", "Room", "102");
    EXPECT_EQ(folder_.Get("NGTV.INI"), "[Setup]\r\nRoom=102\r\n");
    EXPECT_THAT(folder_.Names(), ElementsAre("NGTV.INI"));

    // Once both spellings exist, the exact one is used.
    folder_.Put("ngtv.ini", "[Setup]\r\nRoom=201\r\n");
    EXPECT_EQ(ReadIniText(Path("ngtv.ini"), "Setup", "Room", ""), "201"); // the exact name comes first
}

// A replaced line keeps the file's spelling of the key, drops its blanks and ends in CR LF. A new
// key goes after the section's last non-blank line, a comment counting as non-blank, so blank
// lines stay before the next header. An unterminated last line first gets CR LF, a missing section
// is appended at the end, only the first of duplicate sections and keys is written, and keys above
// the first header belong to no section.
TEST(IniFileWrite, ChangesOneKeyKeepingEveryOtherLine)
{
    const struct {
        const char* name;
        const char* before; // nullptr: no file
        const char* section;
        const char* key;
        const char* value;
        const char* after;
    } cases[] = {
        {"replaces a key keeping its spelling",
         "; header\n[Options]\r\n  Volume = 1 \n\n; mute\r\nMute=0\n[Other]\r\nVolume=5\r\n", "OPTIONS", "volume", "7",
         "; header\n[Options]\r\nVolume=7\r\n\n; mute\r\nMute=0\n[Other]\r\nVolume=5\r\n"},
        {"adds a key after the section's last non-blank line", "[A]\r\nx=1\n; note\n\n\r\n[B]\ny=2", "a", "z", "3",
         "[A]\r\nx=1\n; note\nz=3\r\n\n\r\n[B]\ny=2"},
        {"adds a key right after a bare header", "[A]\n\n[B]\n", "A", "z", "3", "[A]\nz=3\r\n\n[B]\n"},
        {"adds a key after an unterminated last line", "[A]\nx=1", "A", "z", "3", "[A]\nx=1\r\nz=3\r\n"},
        {"replaces an unterminated last line", "[A]\nz=1", "A", "z", "3", "[A]\nz=3\r\n"},
        {"adds a missing section at the end", "[A]\nx=1\n", "B", "k", "v", "[A]\nx=1\n[B]\r\nk=v\r\n"},
        {"ends an unterminated last line before a new section", "[A]\nx=1", "B", "k", "v", "[A]\nx=1\r\n[B]\r\nk=v\r\n"},
        {"writes into the first of duplicate sections and keys", "[A]\nk=1\nk=2\n[a]\nk=3\n", "A", "K", "9",
         "[A]\nk=9\r\nk=2\n[a]\nk=3\n"},
        {"ignores keys before the first section", "k=0\n[A]\nk=1\n", "A", "k", "2", "k=0\n[A]\nk=2\r\n"},
        {"keeps '=' and '|' in a value", "[A]\n", "A", "Url", "http://vod/a?b=c|d", "[A]\nUrl=http://vod/a?b=c|d\r\n"},
        {"fills an empty file", "", "S", "k", "v", "[S]\r\nk=v\r\n"},
        {"creates a missing file", nullptr, "S", "k", "v", "[S]\r\nk=v\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFolder folder;
        if (c.before != nullptr)
            folder.Put("test.ini", c.before);
        WriteIniText(folder.Path("test.ini"), c.section, c.key, c.value);
        EXPECT_EQ(folder.Get("test.ini"), c.after);
        // Each written value must also read back exactly through the reader.
        EXPECT_EQ(ReadIniText(folder.Path("test.ini"), c.section, c.key, "(default)"), c.value);
        EXPECT_THAT(folder.Names(), ElementsAre("test.ini")); // no temporary file left behind
    }
}

// " keep " matches [Keep], so the file stays byte for byte, its unterminated last line included. A
// new section is appended after CR LF ends that line.
TEST_F(IniFileTest, AddsSectionOnlyWhenMissing)
{
    folder_.Put("s.ini", "[Keep]\nk=1");
    AddIniSection(Path("s.ini"), " keep ");
    EXPECT_EQ(folder_.Get("s.ini"), "[Keep]\nk=1");
    AddIniSection(Path("s.ini"), "New");
    EXPECT_EQ(folder_.Get("s.ini"), "[Keep]\nk=1\r\n[New]\r\n");
    EXPECT_TRUE(IniSectionExists(Path("s.ini"), "NEW"));
    EXPECT_FALSE(IniSectionExists(Path("s.ini"), "Other"));
}

// A replaced file keeps its old mode 0604. A new file gets its mode through the umask: 027 clears
// group write and every bit for others, giving 0640.
TEST_F(IniFileTest, KeepsPermissionBitsAndCreatesWithUmask)
{
    folder_.Put("old.ini", "[A]\nk=1\n");
    fs::permissions(Path("old.ini"), fs::perms(0604));
    WriteIniText(Path("old.ini"), "A", "k", "2");
    EXPECT_EQ(fs::status(Path("old.ini")).permissions(), fs::perms(0604));

    const mode_t saved = ::umask(027);
    WriteIniText(Path("new.ini"), "A", "k", "1");
    ::umask(saved);
    EXPECT_EQ(fs::status(Path("new.ini")).permissions(), fs::perms(0640));
}

// The link must stay a link while its target takes the new content.
TEST_F(IniFileTest, WritesThroughSymbolicLink)
{
    folder_.Put("shared.ini", "[A]\nk=1\n");
    fs::create_symlink("shared.ini", Path("link.ini"));
    WriteIniText(Path("link.ini"), "A", "k", "2");
    EXPECT_TRUE(fs::is_symlink(Path("link.ini")));
    EXPECT_EQ(folder_.Get("shared.ini"), "[A]\nk=2\r\n");
}

// Each case holds one of these: an empty or blank name, a ']' or line break in a section, an '='
// or line break in a key, a key in brackets, or a line break in a value. Each must throw
// invalid_argument, and the unchanged bytes show that the file was not touched.
TEST_F(IniFileTest, RefusesNamesAndValuesThatWouldCorruptTheFile)
{
    const std::string original = "[A]\nk=1\n";
    folder_.Put("s.ini", original);
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"", "k", "v"},    {" \t", "k", "v"},  {"A]B", "k", "v"}, {"A\rB", "k", "v"}, {"A\nB", "k", "v"},
        {"A", "", "v"},    {"A", " ", "v"},    {"A", "k=x", "v"}, {"A", "k\r", "v"},  {"A", "k\nx", "v"},
        {"A", "[k]", "v"}, {"A", "k", "a\rb"}, {"A", "k", "a\n"},
    };
    for (const auto& c : cases)
        EXPECT_THROW(WriteIniText(Path("s.ini"), c.section, c.key, c.value), std::invalid_argument)
            << "[" << c.section << "] " << c.key << "=" << c.value;
    EXPECT_THROW(AddIniSection(Path("s.ini"), "A]B"), std::invalid_argument);
    EXPECT_EQ(folder_.Get("s.ini"), original);
}

// Runs `body` in a child process that exits with its result.
pid_t StartChild(const std::function<int()>& body)
{
    // The child ends with _exit, so the exit handlers and stdio buffers it shares with the parent
    // after fork are not run or flushed twice.
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    return pid;
}

// The child's exit status, -1 when it did not exit by itself.
int WaitForChild(pid_t pid)
{
    int status = 0;
    // A failed fork's negative pid, a failed wait and death by a signal all give -1.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Runs `body` in a child process and returns its exit status. `unprivileged` drops root to nobody
// first, since root ignores permission bits.
int RunInChild(bool unprivileged, const std::function<int()>& body)
{
    return WaitForChild(StartChild([&] {
        // Groups are dropped before the group id and that before the user id, because after setuid
        // the process can no longer change them; 100 reports a failed drop.
        if (unprivileged && ::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            return 100;
        return body();
    }));
}

// Each case makes the write fail a different way inside a child process, so the permission drop
// and size limit leave the test process alone.
TEST(IniFileWrite, FailureThrowsAndLeavesOldFileIntact)
{
    const struct {
        const char* name;
        fs::perms folder;
        fs::perms file;
        bool unprivileged;
        rlim_t sizeLimit;
    } cases[] = {
        {"read-only folder", fs::perms(0555), fs::perms(0644), true, RLIM_INFINITY},
        {"unreadable file", fs::perms(0777), fs::perms(0000), true, RLIM_INFINITY},
        {"read-only file, even for root", fs::perms(0777), fs::perms(0444), false, RLIM_INFINITY},
        {"another user's file in a shared folder", fs::perms(0777), fs::perms(0644), true, RLIM_INFINITY},
        {"file size limit hit while writing", fs::perms(0700), fs::perms(0644), false, 8},
    };
    const std::string original = "; keep\r\n[A]\nk=old\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFolder folder;
        const std::string file = folder.Path("settings.ini");
        folder.Put("settings.ini", original);
        fs::permissions(file, c.file);
        fs::permissions(folder.path(), c.folder);

        // 0: IniError naming the file, 1: no error, 2: IniError without the name, 3: another exception.
        const int outcome = RunInChild(c.unprivileged, [&] {
            ::signal(SIGXFSZ, SIG_IGN);
            // With SIGXFSZ ignored, passing RLIMIT_FSIZE makes the write call fail with an error
            // instead of killing the child; 101 reports a failed setrlimit.
            const rlimit limit{c.sizeLimit, c.sizeLimit};
            if (c.sizeLimit != RLIM_INFINITY && ::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return 101;
            try {
                WriteIniText(file, "A", "k", "new value");
                return 1;
            } catch (const IniError& e) {
                return std::string(e.what()).find(file) != std::string::npos ? 0 : 2;
            } catch (...) {
                return 3;
            }
        });

        // Only an IniError whose message names the file passes.
        EXPECT_EQ(outcome, 0);
        // Owner permissions are given back so that the file can be read and the folder later
        // removed.
        fs::permissions(folder.path(), fs::perms::owner_all, fs::perm_options::add);
        fs::permissions(file, fs::perms::owner_read, fs::perm_options::add);
        EXPECT_EQ(folder.Get("settings.ini"), original);
        // A failed write must also leave no temporary file behind.
        EXPECT_THAT(folder.Names(), ElementsAre("settings.ini"));
    }
}

// Writers killed inside a write leave their temporary files; the next write removes those of
// writers that are gone and keeps the one of a writer still at work.
TEST(IniFileWrite, NextWriteRemovesTemporaryFilesOfKilledWriters)
{
    // Up to 100 rounds each start a child that writes in a loop and kill it once its temporary
    // file shows, stopping as soon as one leftover remains.
    const TempFolder folder;
    const std::string file = folder.Path("big.ini");
    std::string text = "[A]\r\n";
    for (int i = 0; i < 20000; ++i) // about 1 MB, so that a write takes long enough to be hit
        text += "key" + std::to_string(i) + "=" + std::string(40, 'x') + "\r\n";
    folder.Put("big.ini", text);
    // Every name besides big.ini is a leftover temporary file.
    const auto leftovers = [&] { return folder.Names().size() - 1; };

    for (int round = 0; round < 100 && leftovers() == 0; ++round) {
        const pid_t writer = StartChild([&] {
            for (int n = 0;; ++n)
                WriteIniText(file, "A", "n", std::to_string(n));
            return 0;
        });
        // The kill follows the sight of the writer's temporary file, so that it falls inside a
        // write however fast or slow (a sanitizer build) the writes are.
        const std::string prefix = ".big.ini.tmp." + std::to_string(writer) + ".";
        // After five seconds without a sighting, the writer is killed anyway.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        bool seen = false;
        while (!seen && std::chrono::steady_clock::now() < deadline) {
            for (const std::string& name : folder.Names())
                seen = seen || name.rfind(prefix, 0) == 0;
        }
        ::kill(writer, SIGKILL);
        WaitForChild(writer);
        // The last of the 20000 keys must still read whole after each kill.
        ASSERT_EQ(ReadIniText(file, "A", "key19999", ""), std::string(40, 'x')) << "never a partial file";
    }
    ASSERT_GT(leftovers(), 0u) << "no kill landed inside a write";

    // A child that only waits stands for a writer still at work. Its pid is alive, so the
    // temporary file named after it must survive the next write while the killed writers' files
    // go.
    const pid_t busy = StartChild([] { return ::pause(); });
    const std::string busyTemp = ".big.ini.tmp." + std::to_string(busy) + ".Xy12Zq";
    folder.Put(busyTemp, "[A]\r\n");
    WriteIniText(file, "A", "n", "last");
    EXPECT_THAT(folder.Names(), ElementsAre(busyTemp, "big.ini"));
    EXPECT_EQ(ReadIniText(file, "A", "n", ""), "last");
    ::kill(busy, SIGKILL);
    WaitForChild(busy);
}

// Two processes each add 200 keys to one section at the same time. A write that replaced the file
// from a copy read before the other's last commit would lose a key.
TEST(IniFileWrite, ConcurrentWritersLoseNoKey)
{
    const TempFolder folder;
    const std::string file = folder.Path("shared.ini");
    folder.Put("shared.ini", "[Setup]\r\nRoom=101\r\n");
    constexpr int kKeys = 200;
    const auto key = [](int writer, int i) { return "W" + std::to_string(writer) + "_" + std::to_string(i); };
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = StartChild([&] {
            for (int i = 0; i < kKeys; ++i)
                WriteIniText(file, "Keys", key(w, i), std::to_string(i));
            return 0;
        });
    }
    for (const pid_t writer : writers)
        EXPECT_EQ(WaitForChild(writer), 0);

    int lost = 0;
    for (int w = 0; w < 2; ++w) {
        for (int i = 0; i < kKeys; ++i)
            lost += ReadIniText(file, "keys", key(w, i), "") != std::to_string(i);
    }
    EXPECT_EQ(lost, 0);
    // The key present before both writers started must be untouched.
    EXPECT_EQ(ReadIniText(file, "Setup", "Room", ""), "101");
    EXPECT_THAT(folder.Names(), ElementsAre("shared.ini"));
}

// Several writer processes (the helper ini_writer) on one file, killed at random moments, round
// after round: the file is always whole and parseable, holds every key a writer saw committed,
// and the temporary files of the killed writers never pile up.
TEST(IniFileWrite, WritersKilledAtRandomLeaveAWholeFileWithEveryCommittedKey)
{
    const TempFolder folder;
    const std::string file = folder.Path("NGTV.INI");
    std::string text = "[SERVER]\r\nIP=10.0.0.5\r\n[PAD]\r\n";
    for (int i = 0; i < 2000; ++i) // about 50 kB, so that a write lasts long enough to be hit
        text += "pad" + std::to_string(i) + "=" + std::string(16, 'x') + "\r\n";
    // The [HTTP] section at the very end is checked each round, since a truncated file would lose
    // it first.
    folder.Put("NGTV.INI", text + "[HTTP]\r\nPORT=8080\r\n");

    // The seed goes into every failure message so that the drawn kill moments can be reproduced.
    const unsigned seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::map<std::string, long> committed; // writer name: its last committed index
    constexpr int kWriters = 3;
    int temporariesSeen = 0;
    // Kill moments fall within `window` microseconds of the writers' start; an instrumented
    // writer takes that many times longer to start (LODGEVIEW_SLOWDOWN).
    const char* slowdown = std::getenv("LODGEVIEW_SLOWDOWN");
    // The factor is LODGEVIEW_SLOWDOWN read as strtol reads it. An unset, zero, negative or
    // unreadable value gives 1, so the window is 20000 µs, and 5 gives 100000 µs.
    int window = 20000 * std::max(1, slowdown ? ReadInteger<int>(slowdown, kStrtolSyntax).value_or(0) : 1);
    // Three seconds of rounds, and more (up to 30 s) until a kill has landed both after a commit
    // and inside a write: on a loaded machine the first rounds may kill every writer too early.
    const auto start = std::chrono::steady_clock::now();
    const auto goOn = [&] {
        const auto spent = std::chrono::steady_clock::now() - start;
        return spent < std::chrono::seconds(3) ||
               ((committed.empty() || temporariesSeen == 0) && spent < std::chrono::seconds(30));
    };
    for (int round = 0; goOn(); ++round) {
        struct Writer {
            std::string name;
            pid_t pid;
            int output;
        };
        std::vector<Writer> writers;
        for (int w = 0; w < kWriters; ++w) {
            const std::string name = "r" + std::to_string(round) + "w" + std::to_string(w);
            int pipeFds[2];
            ASSERT_EQ(::pipe(pipeFds), 0);
            // The child's standard output becomes the pipe's write end, where the helper prints
            // each committed index; 127 marks a failed exec.
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::dup2(pipeFds[1], STDOUT_FILENO);
                ::execl(LODGEVIEW_INI_WRITER, LODGEVIEW_INI_WRITER, file.c_str(), name.c_str(), nullptr);
                ::_exit(127);
            }
            ::close(pipeFds[1]);
            writers.push_back({name, pid, pipeFds[0]});
        }
        // Shuffling varies which writer dies first, letting the others run longer.
        std::shuffle(writers.begin(), writers.end(), random);
        const std::size_t committedBefore = committed.size();
        for (const Writer& writer : writers) {
            // Each delay is drawn below window, so kills land anywhere from before the first write
            // to well into the loop.
            std::this_thread::sleep_for(std::chrono::microseconds(random() % window));
            ::kill(writer.pid, SIGKILL);
            int status = 0;
            ::waitpid(writer.pid, &status, 0);
            std::string output;
            char buffer[4096];
            // The parent closed its copy of the write end, so this read ends once the killed
            // writer's copy is gone.
            for (ssize_t n; (n = ::read(writer.output, buffer, sizeof buffer)) > 0;)
                output.append(buffer, std::size_t(n));
            ::close(writer.output);
            std::istringstream lines(output);
            // Each index was printed only after its write returned, so every one read here is
            // committed, and a later index replaces the earlier one in the map.
            for (long index; lines >> index;)
                committed[writer.name] = index;
        }

        // A round whose writers all died before their first commit was cut too short for this
        // machine: the next one waits up to twice as long.
        if (committed.size() == committedBefore)
            window = std::min(window * 2, 2'000'000);

        const std::string now = folder.Get("NGTV.INI");
        ASSERT_NE(now.find("[HTTP]\r\nPORT=8080\r\n"), std::string::npos) << "round " << round << ": never truncated";
        std::istringstream lines(now);
        // getline splits at LF, so a CR LF line keeps its trailing CR: a blank line is "\r", and
        // every other line must be a header or hold '='.
        for (std::string line; std::getline(lines, line);)
            ASSERT_TRUE(line == "\r" || line.front() == '[' || line.find('=') != std::string::npos)
                << "round " << round << ": unparseable line " << line;
        // The keys of every round so far are checked again, so a later write that dropped an
        // earlier commit is caught.
        for (const auto& [name, last] : committed) {
            for (long i = 0; i <= last; ++i)
                ASSERT_EQ(ReadIniText(file, "Writers", name + "_" + std::to_string(i), "lost"), std::to_string(i))
                    << "round " << round << ": " << name << "_" << i;
        }
        const int temporaries = static_cast<int>(folder.Names().size()) - 1;
        // The sum feeds the final check that at least one kill landed inside a write.
        temporariesSeen += temporaries;
        ASSERT_LE(temporaries, kWriters) << "round " << round << ": only this round's killed writers leave any";
    }
    EXPECT_GT(committed.size(), 0u);
    EXPECT_GT(temporariesSeen, 0) << "no kill landed inside a write";
    // With every writer dead, one last write must remove all their temporary files.
    WriteIniText(file, "SERVER", "IP", "10.0.0.6");
    EXPECT_THAT(folder.Names(), ElementsAre("NGTV.INI"));
}

} // namespace
} // namespace lodgeview
