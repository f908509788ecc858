#pragma once
// The viewing under way, kept in a file of the installation folder so that a player that ended
// without reporting the end of its movie (killed, crashed, the power gone) reports it at its
// next start: otherwise the server goes on believing that the room watches.
//
// The file holds what the viewing's last playing report ("20") told the server. It is written
// before each such report and removed after the report of the end ("30") unless a later viewing
// has taken it meanwhile (the reports go out from a worker), always replaced
// whole (a temporary file flushed to disk, then renamed over it), so that a crash at any moment
// leaves the old record or the new one. At the next start a record left behind is reported
// ended at that moment, with the viewing's own start and last position, and goes once the
// server has answered; while the server does not answer it stays, for this run's next report
// or the next start.
#include "player/service/ServiceExchange.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lodgeview {

// The record's file name in the installation folder.
inline constexpr char kViewingRecordName[] = "viewing.rec";
// The longest file read: a record takes a few hundred bytes.
inline constexpr std::size_t kViewingRecordMax = 4096;

// A viewing as the play-status reports name it.
struct Viewing {
    std::string movieId;       // ID_MOVIE
    std::string playStart;     // DT_PLAY_START, "YYYYMMDDhhmmss"
    std::int64_t position = 0; // TM_POSITION of the last report, milliseconds
    std::string room;          // NO_ROOM
    std::string equip;         // ID_EQUIP
    std::string mac;           // ID_MAC
    std::string diskSerial;    // NO_HDD_SERIAL
};

// The IF-SCS-15 record that reports v with status ("20" playing, "30" ended); endStamp is
// DT_PLAY_END, empty while playing.
std::string PlayStatusRecord(const Viewing& v, const std::string& status, const std::string& endStamp);

// The file's text: a first line naming the format, then one "KEY=value" line per field.
std::string FormatViewing(const Viewing& v);
// The viewing of a file's text, or nothing, with the reason in problem, when the text is not a
// whole record of this format: another first line, a field missing, repeated or unknown, a
// value that no report could carry.
std::optional<Viewing> ParseViewing(std::string_view text, std::string& problem);

// Sends the "30" of a viewing left behind (its IF-SCS-15 record). True when the server answered,
// with success or a refusal, which is final; false when it gave no result (down, hung, a broken
// reply). Uses nothing but its arguments, so it runs on a worker.
bool ReportViewingEnd(const ServiceClient& client, const std::string& record);

// The record file of one installation. Used on one thread; write failures are traced and never
// stop playback.
class ViewingRecord {
public:
    explicit ViewingRecord(std::string path);

    const std::string& Path() const { return path_; }

    // Before a playing report of v: v becomes the record. While a viewing left behind still
    // waits for the server to hear of its end the file is its own: v is written once that end
    // is answered.
    void Playing(const Viewing& v);
    // After the report of v's end: the record goes, unless it holds another viewing (a later one,
    // or the one left behind).
    void Ended(const Viewing& v);

    // At start-up: takes up the record a previous run left behind, to be reported ended at
    // endStamp (the moment of this start). A file that is not a whole record (corrupt, cut
    // short, too long, another program's) is removed with a trace. True when one waits.
    bool FindLeftover(const std::string& endStamp);
    bool LeftoverWaits() const { return leftover_.has_value(); }
    // The IF-SCS-15 record of the waiting leftover's end.
    std::string LeftoverReport() const;
    // The leftover's report went out: answered, the record goes (or becomes the viewing that
    // waited for it); otherwise it stays.
    void LeftoverReported(bool answered);

private:
    void Write(const Viewing& v);

    std::string path_;
    std::optional<Viewing> leftover_;
    std::string leftoverEnd_;
    std::optional<Viewing> written_; // what this run last wrote
    std::optional<Viewing> next_;    // to be written once the leftover is done with
};

} // namespace lodgeview
