// roomcheck's outputs for machines: JSON Lines and the Prometheus text parsed back with hostile
// details and room names, the Prometheus file's atomic replacement, and the program's errors for
// the flags that name it.
#include "roomcheck/Report.h"

#include <sys/resource.h>
#include <sys/wait.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <map>
#include <thread>

#include <QJsonDocument>
#include <QJsonObject>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TempFolder.h"

namespace lodgeview::roomcheck {
namespace {

using test::TempFolder;
using ::testing::HasSubstr;

// Details as a server or a file may give them, and what a reader must get back: control
// characters and escapes intact, bytes that are not UTF-8 as U+FFFD.
const struct {
    // The detail as a server or file might supply it.
    std::string given;
    // What a parser must decode from the output: each byte outside a well-formed UTF-8 sequence
    // becomes its own U+FFFD (EF BF BD), while well-formed sequences, controls and escapes are
    // kept.
    std::string readBack;
} kHostile[] = {
    {"site \"한빛모텔\" C:\\path\\", "site \"한빛모텔\" C:\\path\\"},
    {"line one\nline two\r\n\ttabbed", "line one\nline two\r\n\ttabbed"},
    {"\x1b[2J\x1b]0;owned\x07 clear and retitle", "\x1b[2J\x1b]0;owned\x07 clear and retitle"},
    {std::string("nul\0byte \x7f del", 14), std::string("nul\0byte \x7f del", 14)},
    {"cp949 \xc7\xd1\xba\xfb end", "cp949 \xEF\xBF\xBD\xD1\xBA\xEF\xBF\xBD end"},
    {"cut \xed\x95", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
    {"overlong \xc0\xaf surrogate \xed\xa0\x80",
     "overlong \xEF\xBF\xBD\xEF\xBF\xBD surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
};

// Only printable ASCII and well-formed UTF-8 on the line: nothing a terminal or a line reader acts on.
void ExpectOnePlainLine(const std::string& line)
{
    // Rejects any byte below 0x20 and DEL. Bytes from 0x80 up pass here, and their UTF-8 form is
    // checked by the JSON parse that follows. ASSERT_FALSE returns at the first bad byte.
    for (const char c : line)
        ASSERT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7f) << line;
}

// A detail on the technician's terminal stays on its line and cannot act on the terminal: no
// control character, C1 control or broken sequence survives, and the escapes are unambiguous.
TEST(TerminalReport, HostileDetailsStayOneInertLine)
{
    // A backslash is doubled, so "C:\path\n" cannot be mistaken for an escaped newline. Controls
    // are shown as \xNN with uppercase hex, while NBSP (C2 A0) stays as it is.
    const struct {
        std::string given;
        std::string shown;
    } cases[] = {
        {"site \"한빛모텔\" ok", "site \"한빛모텔\" ok"},
        {"C:\\path\\n", "C:\\\\path\\\\n"},
        {"forged\nOK    server              fine\r\tx", "forged\\nOK    server              fine\\r\\tx"},
        {"\x1b[2K\x1b[1Aerase \x1b]0;title\x07", "\\x1B[2K\\x1B[1Aerase \\x1B]0;title\\x07"},
        {"c1 \xc2\x9b"
         "2J csi, \xc2\xa0 nbsp",
         "c1 \\x9B2J csi, \xc2\xa0 nbsp"},
        {std::string("nul\0 del\x7f", 9), "nul\\x00 del\\x7F"},
        {"cp949 \xc7\xd1 end", "cp949 \xEF\xBF\xBD\xEF\xBF\xBD end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(TerminalText(c.given), c.shown);
    }
    // For the hostile table only properties are checked, not exact text: no C0 control, no DEL,
    // and no C1 control.
    for (const auto& h : kHostile) {
        const std::string shown = TerminalText(h.given);
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const unsigned char u = static_cast<unsigned char>(shown[i]);
            EXPECT_FALSE(u < 0x20 || u == 0x7F) << "control byte " << int(u) << " in " << shown;
            // 0xC2 followed by 0x80–0x9F is the UTF-8 form of a C1 control such as CSI (9B).
            // NBSP's C2 A0 is allowed.
            EXPECT_FALSE(u == 0xC2 && i + 1 < shown.size() && static_cast<unsigned char>(shown[i + 1]) <= 0x9F) << shown;
        }
    }
}

TEST(JsonReport, HostileDetailsReadBackIntact)
{
    for (const auto& c : kHostile) {
        // A NamedCheck is a name plus a result of ok, detail and milliseconds.
        const std::string line = JsonLine({"site name", {false, c.given, 1234}});
        ExpectOnePlainLine(line);
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line;
        const QJsonObject object = document.object();
        // QJsonObject::keys is sorted, so this proves there are exactly these four keys.
        EXPECT_EQ(object.keys(), (QStringList{"detail", "milliseconds", "name", "ok"}));
        EXPECT_EQ(object["name"].toString(), "site name");
        // The default of true makes a missing or non-boolean ok fail.
        EXPECT_EQ(object["ok"].toBool(true), false);
        EXPECT_EQ(object["milliseconds"].toInteger(), 1234);
        EXPECT_EQ(object["detail"].toString().toStdString(), c.readBack) << line;
    }
}

// One parsed sample line: the metric name, its labels and the value text.
struct Sample {
    std::string metric;
    std::map<std::string, std::string> labels;
    std::string value;
};

// Reads a sample line of the exposition format, undoing its three escapes; any other escape, a
// missing quote or trailing text fails.
std::optional<Sample> ParseSample(const std::string& line)
{
    // Example: lodgeview_check_ok{check="a\"b",room="r"} 1 gives metric lodgeview_check_ok, check
    // a"b, room r and value "1".
    Sample sample;
    std::size_t at = line.find('{');
    if (at == std::string::npos)
        return std::nullopt;
    sample.metric = line.substr(0, at++);
    while (at < line.size() && line[at] != '}') {
        const std::size_t eq = line.find("=\"", at);
        if (eq == std::string::npos)
            return std::nullopt;
        const std::string key = line.substr(at, eq - at);
        std::string value;
        for (at = eq + 2; at < line.size() && line[at] != '"'; ++at) {
            if (line[at] != '\\') {
                value += line[at];
                continue;
            }
            // A backslash at the end of the line reads as '?', which the escape check rejects.
            const char escaped = ++at < line.size() ? line[at] : '?';
            if (escaped != '\\' && escaped != '"' && escaped != 'n')
                return std::nullopt;
            value += escaped == 'n' ? '\n' : escaped;
        }
        // Running off the end without a closing quote fails. Otherwise this steps past the quote.
        if (at++ >= line.size())
            return std::nullopt;
        sample.labels[key] = value;
        if (at < line.size() && line[at] == ',')
            ++at;
    }
    // A sample needs a '{' and exactly "} " before the value. Spacing after a label is not
    // accepted.
    if (line.compare(at, 2, "} ") != 0)
        return std::nullopt;
    sample.value = line.substr(at + 2);
    // The value may hold only digits and dots, so a sign, an exponent or trailing text all fail.
    if (sample.value.empty() || sample.value.find_first_not_of("0123456789.") != std::string::npos)
        return std::nullopt;
    return sample;
}

TEST(PrometheusReport, LabelsReadBackAndEveryGaugeHasHelpAndType)
{
    for (const auto& c : kHostile) {
        // The hostile text appears both as a check name and inside the room label.
        const std::vector<NamedCheck> checks = {{"NGTV.INI", {true, "fine", 3}}, {c.given, {false, "no", 1250}}};
        const std::string text = PrometheusText(checks, "room " + c.given);
        // The split loop only sees lines that end in '\n', so the last line needs one.
        ASSERT_EQ(text.back(), '\n');
        std::vector<Sample> samples;
        std::vector<std::string> comments;
        for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string line = text.substr(start, end - start);
            if (line.rfind("# ", 0) == 0) {
                // "# HELP " and "# TYPE " are 7 characters long, so the next space ends the metric
                // name. For example, "# TYPE lodgeview_check_ok gauge" is cut to "# TYPE
                // lodgeview_check_ok".
                comments.push_back(line.substr(0, line.find(' ', 7)));
                continue;
            }
            const std::optional<Sample> sample = ParseSample(line);
            ASSERT_TRUE(sample) << line;
            samples.push_back(*sample);
        }
        EXPECT_EQ(comments, (std::vector<std::string>{"# HELP lodgeview_check_ok", "# TYPE lodgeview_check_ok",
                                                      "# HELP lodgeview_check_duration_seconds",
                                                      "# TYPE lodgeview_check_duration_seconds"}));
        EXPECT_NE(text.find("# TYPE lodgeview_check_ok gauge\n"), std::string::npos);
        // Two checks and two gauges: the ok samples for both checks come first, then the
        // durations.
        ASSERT_EQ(samples.size(), 4u) << text;
        const std::string readBack[] = {"NGTV.INI", c.readBack};
        // Durations are seconds with three decimals: 3 ms gives 0.003 and 1250 ms gives 1.250.
        const char* values[] = {"1", "0", "0.003", "1.250"};
        for (std::size_t i = 0; i < samples.size(); ++i) {
            EXPECT_EQ(samples[i].metric, i < 2 ? "lodgeview_check_ok" : "lodgeview_check_duration_seconds");
            EXPECT_EQ(samples[i].labels,
                      (std::map<std::string, std::string>{{"check", readBack[i % 2]}, {"room", "room " + c.readBack}}));
            EXPECT_EQ(samples[i].value, values[i]);
        }
    }
}

class PrometheusFileTest : public ::testing::Test {
protected:
    std::string File() const { return folder_.Path("lodgeview.prom"); }

    TempFolder folder_;
};

TEST_F(PrometheusFileTest, ReadersSeeTheOldOrTheNewFileNeverAPart)
{
    const std::string small = PrometheusText({{"server", {true, "", 1}}}, "100");
    // The 256 KiB file and the small text differ in content and size, so a part of one, or a mix
    // of both, matches neither.
    const std::string large(256 * 1024, '#');
    WritePrometheusFile(File(), small);
    std::atomic<bool> done{false};
    std::atomic<int> reads{0}, torn{0};
    std::thread reader([&] {
        while (!done) {
            const std::string seen = folder_.Get("lodgeview.prom");
            // Any read equal to neither version counts as torn.
            torn += seen != small && seen != large;
            ++reads;
        }
    });
    // The writes alternate and end with i = 99, which writes small. That is why small is expected
    // afterwards.
    for (int i = 0; i < 100; ++i)
        WritePrometheusFile(File(), i % 2 == 0 ? large : small);
    // The reader keeps on until it has seen the last version too.
    while (reads < 200)
        std::this_thread::yield();
    done = true;
    reader.join();
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    EXPECT_EQ(folder_.Get("lodgeview.prom"), small);
    EXPECT_EQ(folder_.Names(), (std::set<std::string>{"lodgeview.prom"})) << "no temporary file stays";
    // Mode 0644.
    EXPECT_EQ(std::filesystem::status(File()).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write | std::filesystem::perms::group_read |
                  std::filesystem::perms::others_read)
        << "node_exporter's account reads it";
}

TEST_F(PrometheusFileTest, AFailingWriteLeavesTheOldFile)
{
    // The old content must already be in place before the limit is set.
    WritePrometheusFile(File(), "old\n");
    // A file size limit makes the write itself fail, as a full disk would, whoever runs the test.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, writing past the limit fails with EFBIG, whose text is "File too
    // large", instead of the signal ending the test.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // The 4096-byte limit is far below the 64 KiB text.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string message;
    try {
        WritePrometheusFile(File(), std::string(64 * 1024, '#'));
    } catch (const std::runtime_error& e) {
        message = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_EQ(message, File() + ": cannot write: File too large");
    EXPECT_EQ(folder_.Get("lodgeview.prom"), "old\n");
    // A failed write leaves no temporary file behind.
    EXPECT_EQ(folder_.Names(), (std::set<std::string>{"lodgeview.prom"}));

    try {
        // Here the folder is missing, so the failure comes from creating the temporary file.
        WritePrometheusFile(folder_.Path("gone/lodgeview.prom"), "new\n");
        ADD_FAILURE() << "no folder";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), HasSubstr("gone/lodgeview.prom: cannot create a temporary file: No such file or directory"));
    }
}

// roomcheck's exit code and what it wrote to its standard error.
std::pair<int, std::string> RunRoomcheck(const std::string& arguments)
{
    // The redirections run left to right: 2>&1 sends standard error into the pipe, then >/dev/null
    // discards standard output. Only standard error is captured.
    FILE* pipe = ::popen((std::string(LODGEVIEW_ROOMCHECK) + " " + arguments + " 2>&1 >/dev/null").c_str(), "r");
    if (pipe == nullptr)
        return {-1, "cannot start roomcheck"};
    std::string output;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    const int status = ::pclose(pipe);
    // An exit by signal gives -1 here.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST_F(PrometheusFileTest, WrongFlagsFailAtOnceWithTheReason)
{
    // A plain file where the Prometheus path expects a folder.
    folder_.Put("plain", "a file, not a folder");
    const struct {
        std::string arguments;
        std::string message;
    } cases[] = {
        {"--prometheus", "roomcheck: --prometheus needs a value\n"},
        {"--prometheus " + folder_.Path("gone/lodgeview.prom"),
         "roomcheck: cannot write the Prometheus file: " + folder_.Path("gone") + ": No such file or directory\n"},
        {"--prometheus " + folder_.Path("plain/lodgeview.prom"),
         "roomcheck: cannot write the Prometheus file: " + folder_.Path("plain") + " is not a folder\n"},
        {"--prometheus " + folder_.path().string(),
         "roomcheck: cannot write the Prometheus file: " + folder_.path().string() + " is a folder\n"},
        {"--jsn", "roomcheck: unknown argument \"--jsn\"\n"},
    };
    for (const auto& c : cases) {
        const auto [code, output] = RunRoomcheck(c.arguments);
        // Every bad flag exits with 2 and prints its reason followed by the usage.
        EXPECT_EQ(code, 2) << c.arguments;
        // Cutting at "usage:" isolates the reason. If the usage were absent, find gives npos and
        // the whole output is compared.
        EXPECT_EQ(output.substr(0, output.find("usage:")), c.message) << c.arguments;
        EXPECT_THAT(output, HasSubstr("--prometheus FILE")) << "the usage follows";
    }
    // No case leaves a Prometheus file or a temporary file behind.
    EXPECT_EQ(folder_.Names(), (std::set<std::string>{"plain"}));
}

} // namespace
} // namespace lodgeview::roomcheck
