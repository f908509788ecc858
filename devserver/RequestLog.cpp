/*
 * Records each answered request under one mutex. Add stamps the entry with the next sequence
 * number and the local time, writes it to the optional file as one JSON line and flushes it, and
 * keeps it in a deque whose approximate size stays under kKeptBytes by dropping the oldest
 * entries. Entries and JsonLines let a reader poll by passing the last seq it has seen. Clear
 * empties the memory but leaves lastSeq_ alone, so numbers are never reused and a poller's "after"
 * stays valid.
 */
#include "devserver/RequestLog.h"

#include "platform/CodePage.h"

#include <chrono>
#include <ctime>
#include <stdexcept>

namespace lodgeview::devserver {
namespace {

std::string LocalTimeNow()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The milliseconds come from the same instant as the seconds, so the two parts agree; for
    // example 45 ms past the second becomes ".045" after the strftime text.
    const long ms = long(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local{};
    // localtime_r is the reentrant POSIX form, so worker threads calling Add don't share the
    // static result of localtime.
    localtime_r(&seconds, &local);
    char text[40];
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    // strftime fills 19 characters, so the 40-byte buffer leaves room for the four-character
    // fraction and the terminator.
    std::snprintf(text + n, sizeof text - n, ".%03ld", ms);
    return text;
}

// Memory an entry takes, near enough to bound the log by.
std::size_t EntryBytes(const LogEntry& entry)
{
    // Add and the trimming loop both call this on the same unchanged entry, so keptBytes_ goes
    // back down by exactly what it went up.
    std::size_t bytes = sizeof entry + entry.time.size() + entry.remote.size() + entry.path.size() + entry.target.size() +
                        entry.command.size() + (entry.record ? entry.record->size() : 0);
    for (const std::string& fault : entry.faults)
        bytes += sizeof fault + fault.size();
    return bytes;
}

} // namespace

std::string JsonString(const std::string& text)
{
    const bool utf8 = IsValidUtf8(text);
    std::string out = "\"";
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || c == '<' || c == '>' || c == '&' || (u >= 0x80 && !utf8)) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(u));
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

RequestLog::RequestLog(const std::string& file)
{
    if (file.empty())
        return;
    file_ = std::fopen(file.c_str(), "a");
    if (!file_)
        throw std::runtime_error("cannot open the request log " + file);
}

RequestLog::~RequestLog()
{
    if (file_)
        std::fclose(file_);
}

void RequestLog::Add(LogEntry entry)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The seq is taken under the lock, so the numbers follow the order of the deque and of the
    // file lines.
    entry.seq = ++lastSeq_;
    entry.time = LocalTimeNow();
    if (file_) {
        const std::string line = Json(entry) + "\n";
        std::fwrite(line.data(), 1, line.size(), file_);
        // Flushing after each line puts the line in the file before the next request is answered.
        std::fflush(file_);
    }
    keptBytes_ += EntryBytes(entry);
    entries_.push_back(std::move(entry));
    // An entry bigger than kKeptBytes is trimmed with the rest, which leaves the deque empty.
    while (keptBytes_ > kKeptBytes) {
        keptBytes_ -= EntryBytes(entries_.front());
        entries_.pop_front();
    }
}

std::vector<LogEntry> RequestLog::Entries(long after) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<LogEntry> entries;
    for (const LogEntry& entry : entries_) {
        if (entry.seq > after)
            entries.push_back(entry);
    }
    return entries;
}

std::string RequestLog::JsonLines(long after) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::string lines;
    for (const LogEntry& entry : entries_) {
        if (entry.seq <= after)
            continue;
        const std::string line = Json(entry) + "\n";
        // The first line is always taken even when it alone exceeds kAnswerBytes, so a reader
        // polling with the last seq it got always moves forward.
        if (!lines.empty() && lines.size() + line.size() > kAnswerBytes)
            break;
        lines += line;
    }
    return lines;
}

void RequestLog::Clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
    keptBytes_ = 0;
}

std::string RequestLog::Json(const LogEntry& entry)
{
    std::string json = "{\"seq\":" + std::to_string(entry.seq) + ",\"time\":" + JsonString(entry.time) +
                       ",\"remote\":" + JsonString(entry.remote) + ",\"path\":" + JsonString(entry.path) +
                       ",\"target\":" + JsonString(entry.target) + ",\"cmd\":" + JsonString(entry.command);
    if (entry.record)
        json += ",\"record\":" + JsonString(*entry.record);
    json += ",\"status\":" + std::to_string(entry.status) + ",\"faults\":[";
    for (std::size_t i = 0; i < entry.faults.size(); ++i)
        json += (i ? "," : "") + JsonString(entry.faults[i]);
    return json + "]}";
}

} // namespace lodgeview::devserver
