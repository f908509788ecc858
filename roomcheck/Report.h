#pragma once
// roomcheck's outputs: the technician's text lines, a JSON object per check (JSON Lines), and the
// Prometheus text that node_exporter's textfile collector reads. Details may hold text a server sent: control
// characters, quotes and bytes that are not UTF-8 are escaped or replaced, so every line parses
// and a line of text stays one line.
#include "roomcheck/RoomCheck.h"

#include <string>
#include <vector>

namespace lodgeview::roomcheck {

struct NamedCheck {
    std::string name; // "NGTV.INI", "server", ...
    CheckResult result;
};

// text for one line on a terminal: backslash and every control character (C0, DEL and the C1
// range U+0080..U+009F, which terminals take as escape sequences too) written as \\, \n, \r, \t
// or \xHH, bytes that are not UTF-8 replaced by U+FFFD. A server's text can then neither break
// the line nor move the cursor, erase or forge other lines.
std::string TerminalText(const std::string& text);

// text as a JSON string, quotes included: quote, backslash, control characters and DEL escaped,
// bytes that are not UTF-8 replaced by U+FFFD.
std::string JsonString(const std::string& text);

// {"name":...,"ok":true|false,"detail":...,"milliseconds":N}, without a line end.
std::string JsonLine(const NamedCheck& check);

// A label value of the exposition format, quotes included: backslash, double quote and line feed
// escaped, bytes that are not UTF-8 replaced by U+FFFD.
std::string PrometheusLabel(const std::string& value);

// The gauges lodgeview_check_ok (1 or 0) and lodgeview_check_duration_seconds of every check,
// labelled with the check's name and the room, with their HELP and TYPE lines.
std::string PrometheusText(const std::vector<NamedCheck>& checks, const std::string& room);

// Replaces file with text atomically (a temporary file in its folder, renamed over it), readable
// by every account. Throws std::runtime_error naming the file, the step and the reason.
void WritePrometheusFile(const std::string& file, const std::string& text);

// Why file cannot be written to (its folder is missing or not writable, or it is a folder), or ""
// when it can: asked before the checks run, so that a wrong path fails at once.
std::string PrometheusFileProblem(const std::string& file);

} // namespace lodgeview::roomcheck
