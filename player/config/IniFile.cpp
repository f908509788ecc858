#include "player/config/IniFile.h"

#include "platform/AsciiText.h"
#include "platform/FileMoves.h"
#include "platform/Text.h"
#include "platform/WholeFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace lodgeview {
namespace {

namespace fs = std::filesystem;

// [begin, contentEnd) is the line's text, [contentEnd, end) its ending: "\r\n", "\n", a lone "\r", or
// nothing for an unterminated last line. A line ends at CR, LF or CR LF, as the Windows profile
// calls read it, so no text ever holds a CR: a file written with "\r\r\n" reads as lines with an
// empty line after each.
struct Line {
    std::size_t begin;
    std::size_t contentEnd;
    std::size_t end;
};

std::vector<Line> SplitLines(const std::string& text)
{
    std::vector<Line> lines;
    for (std::size_t begin = 0; begin < text.size();) {
        const std::size_t stop = text.find_first_of("\r\n", begin);
        if (stop == std::string::npos) {
            lines.push_back({begin, text.size(), text.size()});
            break;
        }
        const std::size_t end = text.compare(stop, 2, "\r\n") == 0 ? stop + 2 : stop + 1;
        lines.push_back({begin, stop, end});
        begin = end;
    }
    return lines;
}

// A line whose first non-blank character is "[" opens a section; its name runs to the next "]" (or
// the line's end) and the rest of the line is ignored.
std::optional<std::string_view> SectionName(std::string_view content)
{
    const std::string_view trimmed = TrimBlanks(content);
    if (trimmed.empty() || trimmed.front() != '[')
        return std::nullopt;
    const std::string_view inner = trimmed.substr(1);
    return TrimBlanks(inner.substr(0, inner.find(']')));
}

struct KeyLine {
    std::size_t line;
    std::string_view name;
    std::string_view value;
};

// The last non-blank line is the header itself when the section has no other.
struct SectionSpan {
    std::size_t header;
    std::size_t lastNonBlank;
    std::size_t end;
};

// A read-only view of a profile file's text; the views it hands out point into that text.
class Profile {
public:
    explicit Profile(const std::string& text) : text_(text), lines_(SplitLines(text)) {}

    const Line& LineAt(std::size_t index) const { return lines_[index]; }

    // The first section of that name.
    std::optional<SectionSpan> FindSection(std::string_view name) const
    {
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            const std::optional<std::string_view> found = SectionName(Content(i));
            if (!found || !EqualsIgnoringAsciiCase(*found, name))
                continue;
            SectionSpan span{i, i, i + 1};
            for (; span.end < lines_.size() && !SectionName(Content(span.end)); ++span.end) {
                if (!TrimBlanks(Content(span.end)).empty())
                    span.lastNonBlank = span.end;
            }
            return span;
        }
        return std::nullopt;
    }

    // Each section name once, in file order, spelt as it first occurs.
    std::vector<std::string> SectionNames() const
    {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            const std::optional<std::string_view> found = SectionName(Content(i));
            if (found && std::none_of(names.begin(), names.end(),
                                      [&](const std::string& n) { return EqualsIgnoringAsciiCase(n, *found); }))
                names.emplace_back(*found);
        }
        return names;
    }

    // The first key of that name in the section; a key line splits at its first "=".
    std::optional<KeyLine> FindKey(const SectionSpan& span, std::string_view name) const
    {
        for (std::size_t i = span.header + 1; i < span.end; ++i) {
            const std::string_view content = Content(i);
            const std::size_t eq = content.find('=');
            if (eq == std::string_view::npos)
                continue;
            const std::string_view found = TrimBlanks(content.substr(0, eq));
            if (EqualsIgnoringAsciiCase(found, name))
                return KeyLine{i, found, TrimBlanks(content.substr(eq + 1))};
        }
        return std::nullopt;
    }

private:
    std::string_view Content(std::size_t index) const
    {
        return std::string_view(text_).substr(lines_[index].begin, lines_[index].contentEnd - lines_[index].begin);
    }

    const std::string& text_;
    std::vector<Line> lines_;
};

std::string_view CheckedSection(const std::string& section)
{
    const std::string_view name = TrimBlanks(section);
    if (name.empty() || name.find_first_of("\r\n]") != std::string_view::npos)
        throw std::invalid_argument("profile section name is blank or holds CR, LF or ']'");
    return name;
}

// A key line starting with "[" would read back as a section line.
std::string_view CheckedKey(const std::string& key)
{
    const std::string_view name = TrimBlanks(key);
    if (name.empty() || name.front() == '[' || name.find_first_of("\r\n=") != std::string_view::npos)
        throw std::invalid_argument("profile key name is blank, starts with '[' or holds CR, LF or '='");
    return name;
}

// The file the caller means: `file` when it exists as spelt, else the entry of its folder whose name
// differs only in ASCII case (the first in byte order when several do), else `file`.
std::string ResolveFileName(const std::string& file)
{
    const fs::path path(file);
    std::error_code ec;
    if (fs::symlink_status(path, ec).type() != fs::file_type::not_found)
        return file;
    const std::string name = path.filename().string();
    std::optional<std::string> match;
    for (fs::directory_iterator it(path.has_parent_path() ? path.parent_path() : fs::path("."), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string candidate = it->path().filename().string();
        if (EqualsIgnoringAsciiCase(candidate, name) && (!match || candidate < *match))
            match = candidate;
    }
    return match ? (path.parent_path() / *match).string() : file;
}

// Writes go through a symbolic link to its target so that the link survives the rename.
std::string WriteTarget(const std::string& file)
{
    const std::string resolved = ResolveFileName(file);
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(resolved, ec))) {
        const fs::path target = fs::canonical(resolved, ec);
        if (!ec)
            return target.string();
    }
    return resolved;
}

// A profile file larger than this is refused as unreadable (and never rewritten): the
// installation's files hold a few hundred bytes, and a hostile one must not fill the memory.
constexpr std::size_t kMaxProfileBytes = std::size_t(16) << 20;

// Returns 0 or the errno of the failure (EFBIG for a file over kMaxProfileBytes); `mode`
// receives the file's permission bits.
int ReadProfileFile(const std::string& path, std::string& text, mode_t* mode)
{
    WholeFile file = ReadWholeFile(path, kMaxProfileBytes);
    text = std::move(file.bytes);
    if (mode != nullptr)
        *mode = file.mode;
    return file.error != 0 ? file.error : file.overLimit ? EFBIG : 0;
}

// Read from /proc because umask() can only be queried by changing it, which races other threads.
mode_t CurrentUmask()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Umask:", 0) == 0)
            return ReadInteger<mode_t>(std::string_view(line).substr(6),
                                       IntegerSyntax().SkippingBlanks(kCBlanks).Prefix().Clamped().Base(8))
                .value_or(0);
    }
    return 022;
}

std::string Describe(const std::string& path, const char* what, int err)
{
    return path + ": " + what + ": " + std::strerror(err);
}

fs::path FolderOf(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : fs::path("."); }

// Writers hold an exclusive lock on the file's folder from reading the old file to renaming the new
// one over it, so that no writer's key is lost to another's rewrite. The folder, not the file: the
// rename puts a new inode in the file's place, so a lock on the old one would not bind the next
// writer, and a lock file would be one more file in the installation folder. Readers take no lock;
// the rename shows them the old or the new file.
class FolderLock {
public:
    FolderLock(const fs::path& folder, const std::string& file) : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        int err = fd_ < 0 ? errno : 0;
        while (err == 0 && ::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR)
                err = errno;
        }
        if (err != 0) {
            if (fd_ >= 0)
                ::close(fd_);
            throw IniError(Describe(file, "cannot lock its folder", err));
        }
    }
    ~FolderLock() { ::close(fd_); } // releases the lock
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_;
};

// Temporary files are named ".<name>.tmp.<pid>.<random>": a writer killed inside a write leaves
// one behind, which a later write recognises by its name and removes once its writer is gone.
std::string TemporaryPrefix(const fs::path& file) { return "." + file.filename().string() + ".tmp."; }

// Called under the folder lock; a writer that is still running keeps its file.
void RemoveStaleTemporaries(const fs::path& file)
{
    const std::string prefix = TemporaryPrefix(file);
    std::error_code ec;
    for (fs::directory_iterator it(FolderOf(file), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        // The writer's process id runs up to the next ".".
        const std::size_t dot = name.find('.', prefix.size());
        const std::optional<pid_t> writer =
            dot == std::string::npos ? std::nullopt
                                     : ReadInteger<pid_t>(std::string_view(name).substr(prefix.size(), dot - prefix.size()),
                                                          IntegerSyntax().WithSign(IntegerSign::MinusOnly));
        if (writer && *writer > 0 && ::kill(*writer, 0) != 0 && errno == ESRCH)
            ::unlink(it->path().c_str());
    }
}

// A crash leaves either the old or the new file, never a partial one.
void ReplaceFile(const std::string& path, const std::string& text, mode_t mode)
{
    const std::string prefix = TemporaryPrefix(fs::path(path)) + std::to_string(::getpid()) + ".";
    if (const std::optional<ReplaceFailure> failure = ReplaceFileContents(path, text, mode, prefix))
        throw IniError(Describe(path, failure->step, failure->error));
}

// Called under the folder lock. The rename would replace a file the user may not write, as the
// Windows profile call never does: one marked read-only (no write permission for anyone, which
// holds for root too) or another user's. A new file gets the permission bits the umask leaves.
void ReplaceWritable(const std::string& path, const std::string& text, bool exists, mode_t mode)
{
    if (!exists)
        mode = 0666 & ~CurrentUmask();
    else if ((mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0)
        throw IniError(Describe(path, "cannot write", EACCES));
    ReplaceFile(path, text, mode);
}

// `edit` changes the text and returns true, or returns false to leave the file untouched. A file that
// exists but cannot be read is never replaced: its content would be lost.
void Rewrite(const std::string& file, const std::function<bool(std::string&)>& edit)
{
    const std::string path = WriteTarget(file);
    const FolderLock lock(FolderOf(path), path);
    RemoveStaleTemporaries(path);
    std::string text;
    mode_t mode = 0;
    const int err = ReadProfileFile(path, text, &mode);
    if (err != 0 && err != ENOENT)
        throw IniError(Describe(path, "cannot read", err));
    if (!edit(text))
        return;
    ReplaceWritable(path, text, err == 0, mode);
}

void AppendSection(std::string& text, std::string_view section, const std::string& body)
{
    if (!text.empty() && text.back() != '\n')
        text += "\r\n";
    text.append("[").append(section).append("]\r\n").append(body);
}

} // namespace

std::string ReadIniText(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& defaultValue, std::size_t maxLength)
{
    std::string text;
    if (ReadProfileFile(ResolveFileName(file), text, nullptr) == 0) {
        const Profile profile(text);
        if (const std::optional<SectionSpan> span = profile.FindSection(TrimBlanks(section))) {
            if (const std::optional<KeyLine> found = profile.FindKey(*span, TrimBlanks(key)))
                return std::string(found->value.substr(0, maxLength));
        }
    }
    return defaultValue.substr(0, maxLength);
}

void WriteIniText(const std::string& file, const std::string& section, const std::string& key, const std::string& value)
{
    const std::string_view sectionName = CheckedSection(section);
    const std::string_view keyName = CheckedKey(key);
    if (value.find_first_of("\r\n") != std::string::npos)
        throw std::invalid_argument("profile value holds CR or LF");
    Rewrite(file, [&](std::string& text) {
        const Profile profile(text);
        const std::optional<SectionSpan> span = profile.FindSection(sectionName);
        if (!span) {
            AppendSection(text, sectionName, std::string(keyName) + "=" + value + "\r\n");
        } else if (const std::optional<KeyLine> found = profile.FindKey(*span, keyName)) {
            const Line& line = profile.LineAt(found->line);
            text.replace(line.begin, line.end - line.begin, std::string(found->name) + "=" + value + "\r\n");
        } else {
            const Line& last = profile.LineAt(span->lastNonBlank);
            text.insert(last.end, (last.contentEnd == last.end ? "\r\n" : "") + std::string(keyName) + "=" + value + "\r\n");
        }
        return true;
    });
}

bool IniSectionExists(const std::string& file, const std::string& section)
{
    std::string text;
    return ReadProfileFile(ResolveFileName(file), text, nullptr) == 0 &&
           Profile(text).FindSection(TrimBlanks(section)).has_value();
}

std::vector<std::string> ReadIniSectionNames(const std::string& file)
{
    std::string text;
    return ReadProfileFile(ResolveFileName(file), text, nullptr) == 0 ? Profile(text).SectionNames() : std::vector<std::string>();
}

void AddIniSection(const std::string& file, const std::string& section)
{
    const std::string_view name = CheckedSection(section);
    Rewrite(file, [&](std::string& text) {
        if (Profile(text).FindSection(name))
            return false;
        AppendSection(text, name, {});
        return true;
    });
}

void ReplaceFileText(const std::string& file, const std::string& text)
{
    const std::string path = WriteTarget(file);
    const FolderLock lock(FolderOf(path), path);
    RemoveStaleTemporaries(path);
    struct stat st = {};
    if (::stat(path.c_str(), &st) != 0 && errno != ENOENT)
        throw IniError(Describe(path, "cannot read", errno));
    const bool exists = st.st_mode != 0;
    ReplaceWritable(path, text, exists, st.st_mode & 07777);
}

} // namespace lodgeview
