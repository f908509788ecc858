/*
 * Keeps the viewing under way in a small text file and reports a viewing that an earlier run left
 * there. FormatViewing and ParseViewing turn a Viewing into "KEY=value" lines and back, and
 * ParseViewing also proves that the record could go out as an end report. A ViewingRecord
 * remembers what this run wrote. While a leftover found by FindLeftover waits for the server, it
 * parks newer playing viewings in next_; LeftoverReported then writes the parked viewing or
 * removes the file.
 */
#include "player/session/ViewingRecord.h"

#include "platform/CodePage.h"
#include "platform/Text.h"
#include "platform/WholeFile.h"
#include "platform/Trace.h"
#include "player/config/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>

namespace lodgeview {
namespace {

// The first line: the format and its version. A file that starts otherwise is not ours.
constexpr std::string_view kFormatLine = "LODGEVIEW VIEWING 1";
// Field names in file order; the same as the report's.
constexpr const char* kKeys[] = {"ID_MOVIE", "DT_PLAY_START", "TM_POSITION", "NO_ROOM", "ID_EQUIP", "ID_MAC", "NO_HDD_SERIAL"};

// TM_POSITION goes to the separate text position because the member is an integer; names outside
// kKeys give null, so callers pass only kKeys names.
std::string* FieldOf(Viewing& v, std::string_view key, std::string& position)
{
    if (key == "ID_MOVIE")
        return &v.movieId;
    if (key == "DT_PLAY_START")
        return &v.playStart;
    if (key == "TM_POSITION")
        return &position;
    if (key == "NO_ROOM")
        return &v.room;
    if (key == "ID_EQUIP")
        return &v.equip;
    if (key == "ID_MAC")
        return &v.mac;
    if (key == "NO_HDD_SERIAL")
        return &v.diskSerial;
    return nullptr;
}

bool AllDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Missing is only a file that does not exist; any other open failure is Bad.
enum class ReadResult { Read, Missing, Bad };

// At most kViewingRecordMax bytes of a regular file; never waits on a FIFO or a device put in
// the file's place.
ReadResult ReadBounded(const std::string& path, std::string& text, std::string& problem)
{
    WholeFile file = ReadWholeFile(path, kViewingRecordMax);
    if (!file.opened) {
        if (file.error == ENOENT)
            return ReadResult::Missing;
        problem = std::string("cannot be opened: ") + std::strerror(file.error);
        return ReadResult::Bad;
    }
    std::string why;
    if (!file.regular)
        why = "is not a regular file";
    else if (file.size > kViewingRecordMax)
        why = "is " + std::to_string(file.size) + " bytes long";
    else if (file.error != 0)
        why = std::string("cannot be read: ") + std::strerror(file.error);
    else if (file.overLimit)
        why = "is longer than " + std::to_string(kViewingRecordMax) + " bytes";
    text = std::move(file.bytes);
    if (why.empty())
        return ReadResult::Read;
    problem = why;
    return ReadResult::Bad;
}

// A removal that a power loss right after it cannot undo: otherwise the next start would report
// the end of a viewing whose end the server has already heard.
void RemoveDurably(const std::string& path)
{
    if (::unlink(path.c_str()) != 0) {
        if (errno != ENOENT)
            Trace("viewing record " + path + " cannot be removed: " + std::strerror(errno));
        return;
    }
    // The removal reaches the disk with the folder's entry, so the folder is synced too; a bare
    // file name has an empty parent, read as "."; a folder that cannot be opened is skipped.
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

} // namespace

std::string PlayStatusRecord(const Viewing& v, const std::string& status, const std::string& endStamp)
{
    return PlayRecord({{"TP_VIEW", "20"},
                       {"NO_ROOM", v.room},
                       {"ID_MOVIE", v.movieId},
                       {"ID_SERIESE", "0"},
                       {"DT_PLAY_START", v.playStart},
                       {"DT_PLAY_END", endStamp},
                       {"ST_PLAY", status},
                       {"TM_POSITION", std::to_string(v.position)},
                       {"ID_EQUIP", v.equip},
                       {"ID_MAC", v.mac},
                       {"NO_HDD_SERIAL", v.diskSerial}});
}

std::string FormatViewing(const Viewing& v)
{
    std::string text(kFormatLine);
    text += '\n';
    // FieldOf hands out non-const pointers, so the fields are read from a copy; a position of
    // 125000 is written as "TM_POSITION=125000".
    Viewing copy = v;
    std::string position = std::to_string(v.position);
    for (const char* key : kKeys)
        text.append(key).append("=").append(*FieldOf(copy, key, position)).append("\n");
    return text;
}

std::optional<Viewing> ParseViewing(std::string_view text, std::string& problem)
{
    if (text.empty()) {
        problem = "is empty";
        return std::nullopt;
    }
    if (text.substr(0, text.find('\n')) != kFormatLine) {
        problem = "is not a viewing record";
        return std::nullopt;
    }
    // A file that does not end in a newline stopped mid-line; this check also makes every search
    // for '\n' in the loop succeed.
    if (text.back() != '\n') {
        problem = "is cut short";
        return std::nullopt;
    }
    Viewing v;
    std::string position;
    bool seen[std::size(kKeys)] = {};
    for (std::size_t begin = text.find('\n') + 1; begin < text.size();) {
        const std::size_t end = text.find('\n', begin);
        const std::string_view line = text.substr(begin, end - begin);
        begin = end + 1;
        const std::size_t equals = line.find('=');
        const std::string_view key = line.substr(0, equals);
        const auto known = std::find(std::begin(kKeys), std::end(kKeys), key);
        if (equals == std::string_view::npos || known == std::end(kKeys)) {
            // An empty line has no "=" and lands here; the trace shows at most 40 characters of
            // the line.
            problem = "has a line that is no field: " + std::string(line.substr(0, 40));
            return std::nullopt;
        }
        // seen is indexed like kKeys, so a second ID_MOVIE line gives "has ID_MOVIE twice".
        bool& once = seen[known - std::begin(kKeys)];
        if (once) {
            problem = "has " + std::string(key) + " twice";
            return std::nullopt;
        }
        once = true;
        const std::string_view value = line.substr(equals + 1);
        // Bytes below 0x20 and DEL are refused, carriage returns included, so a file with CRLF
        // line ends never parses.
        if (std::any_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; })) {
            problem = "has a control character in " + std::string(key);
            return std::nullopt;
        }
        *FieldOf(v, key, position) = value;
    }
    for (std::size_t i = 0; i < std::size(kKeys); ++i) {
        if (!seen[i]) {
            problem = std::string("has no ") + kKeys[i];
            return std::nullopt;
        }
    }
    const std::optional<std::int64_t> at = ReadInteger<std::int64_t>(position);
    if (v.movieId.empty() || v.playStart.size() != 14 || !AllDigits(v.playStart) || !at) {
        problem = "has no movie, start or position";
        return std::nullopt;
    }
    v.position = *at;
    // The record must go out as the report of the end: the wire's separators, code page and size.
    try {
        // The end report is built with the start as its end stamp; any exception from the
        // code-page conversion or the length check marks the record unreportable, and FindLeftover
        // then drops it.
        const std::string wire = Utf8ToCp949(PlayStatusRecord(v, "30", v.playStart));
        if (wire.size() > kMaxRecordBytes)
            throw ServiceError("the report would be too long");
    } catch (const std::exception& e) {
        problem = std::string("cannot be reported: ") + e.what();
        return std::nullopt;
    }
    return v;
}

bool ReportViewingEnd(const ServiceClient& client, const std::string& record)
{
    try {
        const ServiceReply reply = client.ServiceRequest("IF-SCS-15", record);
        // A refusal is traced but still counts as answered, since it is final; only no result or
        // an exception gives false.
        if (reply.HasResult() && !reply.Succeeded())
            Trace("end of the viewing left behind refused by the server [" + reply.Result("CODE") + "]");
        return reply.HasResult();
    } catch (const std::exception& e) {
        Trace(std::string("end of the viewing left behind: ") + e.what());
        return false;
    }
}

ViewingRecord::ViewingRecord(std::string path) : path_(std::move(path)) {}

namespace {
// Positions are not compared, so each playing report of one viewing matches that viewing's end.
bool SameViewing(const Viewing& a, const Viewing& b) { return a.movieId == b.movieId && a.playStart == b.playStart; }
} // namespace

void ViewingRecord::Write(const Viewing& v)
{
    try {
        // written_ changes only after the whole file has been replaced; a failure leaves the
        // previous record in force.
        ReplaceFileText(path_, FormatViewing(v));
        written_ = v;
    } catch (const std::exception& e) {
        Trace(std::string("viewing record: ") + e.what());
    }
}

void ViewingRecord::Playing(const Viewing& v)
{
    // The file still holds the leftover, so v waits in next_ and replaces any viewing parked there
    // before.
    if (leftover_)
        next_ = v;
    else
        Write(v);
}

void ViewingRecord::Ended(const Viewing& v)
{
    // An end of the parked viewing drops it so it is never written; the file, which holds the
    // leftover, stays.
    if (leftover_) {
        if (next_ && SameViewing(*next_, v))
            next_.reset();
        return;
    }
    // A different viewing written by this run means a later movie owns the file; when nothing was
    // written this run, the file is removed anyway.
    if (written_ && !SameViewing(*written_, v))
        return;
    written_.reset();
    RemoveDurably(path_);
}

bool ViewingRecord::FindLeftover(const std::string& endStamp)
{
    leftover_.reset();
    std::string text, problem;
    switch (ReadBounded(path_, text, problem)) {
    case ReadResult::Missing:
        return false;
    case ReadResult::Read:
        leftover_ = ParseViewing(text, problem);
        break;
    case ReadResult::Bad:
        break;
    }
    // An unreadable file and one that does not parse both end here; they are traced and removed,
    // so the next start does not meet them again.
    if (!leftover_) {
        Trace("viewing record " + path_ + " " + problem + ": dropped");
        RemoveDurably(path_);
        return false;
    }
    leftoverEnd_ = endStamp;
    Trace("viewing of " + leftover_->movieId + " since " + leftover_->playStart + " left behind: reporting its end");
    return true;
}

std::string ViewingRecord::LeftoverReport() const
{
    return leftover_ ? PlayStatusRecord(*leftover_, "30", leftoverEnd_) : std::string();
}

void ViewingRecord::LeftoverReported(bool answered)
{
    if (!leftover_)
        return;
    // leftover_ stays, so later Playing calls keep parking in next_ and the file keeps the
    // leftover for a later report.
    if (!answered) {
        Trace("end of the viewing of " + leftover_->movieId + " not reported: the record is kept");
        return;
    }
    Trace("end of the viewing of " + leftover_->movieId + " reported");
    leftover_.reset();
    // The parked viewing is the newest playing report, so it takes over the file.
    if (next_) {
        Write(*next_);
        next_.reset();
    } else {
        RemoveDurably(path_);
    }
}

} // namespace lodgeview
