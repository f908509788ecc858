/*
 * Turns check results into the three outputs: escaped text lines, JSON Lines and the Prometheus
 * text format. Each escaper first passes the text through ValidUtf8, then walks it byte by byte,
 * leaving multibyte UTF-8 alone and escaping only the bytes its format needs. WritePrometheusFile
 * hands the text to ReplaceFileContents under a hidden temporary name, and PrometheusFileProblem
 * vets the path before any check runs.
 */
#include "roomcheck/Report.h"

#include "platform/CodePage.h"
#include "platform/FileMoves.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace lodgeview::roomcheck {

std::string TerminalText(const std::string& text)
{
    const std::string valid = ValidUtf8(text);
    std::string out;
    for (std::size_t i = 0; i < valid.size(); ++i) {
        const unsigned char u = static_cast<unsigned char>(valid[i]);
        // U+0080..U+009F are 0xC2 0x80..0x9F in UTF-8.
        const bool c1 = u == 0xC2 && i + 1 < valid.size() && static_cast<unsigned char>(valid[i + 1]) <= 0x9F;
        if (u == '\\') {
            out += "\\\\";
        } else if (u == '\n') {
            out += "\\n";
        } else if (u == '\r') {
            out += "\\r";
        } else if (u == '\t') {
            out += "\\t";
        } else if (u < 0x20 || u == 0x7F || c1) {
            char escape[8];
            // For C1 the ++i consumes the continuation byte, so the two bytes become one
            // four-character escape; eight chars hold it with its terminator.
            std::snprintf(escape, sizeof escape, "\\x%02X", c1 ? unsigned(static_cast<unsigned char>(valid[++i])) : unsigned(u));
            out += escape;
        } else {
            out += valid[i];
        }
    }
    return out;
}

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (const char c : ValidUtf8(text)) {
        const unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // The other control characters, and DEL, which a terminal showing the line would act on.
            if (u < 0x20 || u == 0x7F) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(u));
                out += escape;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

std::string JsonLine(const NamedCheck& check)
{
    return "{\"name\":" + JsonString(check.name) + ",\"ok\":" + (check.result.ok ? "true" : "false") +
           ",\"detail\":" + JsonString(check.result.detail) + ",\"milliseconds\":" + std::to_string(check.result.milliseconds) +
           "}";
}

std::string PrometheusLabel(const std::string& value)
{
    std::string out = "\"";
    for (const char c : ValidUtf8(value)) {
        if (c == '\\' || c == '"')
            out += '\\';
        // Only backslash, quote and line feed are escaped here; a tab or carriage return passes
        // through as is. Example: a"b comes out as "a\"b".
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    return out + "\"";
}

std::string PrometheusText(const std::vector<NamedCheck>& checks, const std::string& room)
{
    // All ok samples go under one HELP/TYPE pair and all duration samples under the other, so each
    // metric family stays contiguous in the output.
    std::string ok = "# HELP lodgeview_check_ok 1 when roomcheck's check passed, 0 when it failed.\n"
                     "# TYPE lodgeview_check_ok gauge\n";
    std::string duration = "# HELP lodgeview_check_duration_seconds Time roomcheck's check took.\n"
                           "# TYPE lodgeview_check_duration_seconds gauge\n";
    for (const NamedCheck& check : checks) {
        const std::string labels = "{check=" + PrometheusLabel(check.name) + ",room=" + PrometheusLabel(room) + "} ";
        ok += "lodgeview_check_ok" + labels + (check.result.ok ? "1" : "0") + "\n";
        char seconds[32];
        // Milliseconds to seconds with three decimals: 1234 ms gives 1.234.
        std::snprintf(seconds, sizeof seconds, "%.3f", static_cast<double>(check.result.milliseconds) / 1000.0);
        duration += "lodgeview_check_duration_seconds" + labels + seconds + "\n";
    }
    return ok + duration;
}

void WritePrometheusFile(const std::string& file, const std::string& text)
{
    // The collector reads only names ending in ".prom": the temporary file is never read half
    // written.
    const std::string prefix = "." + std::filesystem::path(file).filename().string() + ".tmp.";
    if (const std::optional<ReplaceFailure> failure = ReplaceFileContents(file, text, 0644, prefix))
        throw std::runtime_error(file + ": " + failure->step + ": " + std::strerror(failure->error));
}

std::string PrometheusFileProblem(const std::string& file)
{
    const std::filesystem::path path(file);
    // A bare name such as room.prom has no parent path, so the current folder is checked.
    const std::string folder = path.has_parent_path() ? path.parent_path().string() : ".";
    struct stat st = {};
    // An empty path, or one ending in a separator such as metrics/, names no file.
    if (file.empty() || path.filename().empty())
        return "\"" + file + "\" names no file";
    // A missing file is accepted, since it will be created; only an existing folder in its place
    // is refused.
    if (::stat(file.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return file + " is a folder";
    if (::stat(folder.c_str(), &st) != 0)
        return folder + ": " + std::strerror(errno);
    if (!S_ISDIR(st.st_mode))
        return folder + " is not a folder";
    // Creating the temporary file and renaming it needs write and search permission on the folder,
    // not on the file.
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return folder + " is not writable by this account: " + std::strerror(errno);
    return "";
}

} // namespace lodgeview::roomcheck
