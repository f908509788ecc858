#pragma once
// The list of the local media search and its file MediaSearch.dat: the rows the pane shows,
// the size texts, and the file that keeps the list from one start to the next.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

class QString;

namespace lodgeview {

// A path of the file system (bytes in the locale's encoding) as Qt names it.
QString LocalPath(const std::string& path);

// bytes divided by 1024 once per unit step (0 bytes, 1 KB, 2 MB, 3 GB), written with thousands
// separators and two decimals, rounded half away from zero: FormatByteSize(2, 1572864) is
// "1.50", FormatByteSize(0, 1234567) is "1,234,567.00". Throws std::invalid_argument for a unit
// outside 0..3.
std::string FormatByteSize(int unit, std::int64_t bytes);
// A row's size text: FormatByteSize(2, bytes) + "Mbyte".
std::string SizeText(std::int64_t bytes);
// Size of the regular file at `path` (a symbolic link is followed), 0 when there is none.
std::int64_t GetFileSize64(const std::string& path);

// One found file: caption = its full path, the size text, and its icon's index, which is the
// row's own index (the pane holds one icon per row).
struct MediaRow {
    std::string caption;
    std::string sizeText;
    int image = -1;

    bool operator==(const MediaRow& other) const
    {
        return caption == other.caption && sizeText == other.sizeText && image == other.image;
    }
};

struct MediaList {
    static constexpr int kColumns = 2;
    // Widths in pixels of the columns "파일명" and "사이즈".
    int widths[kColumns] = {300, 100};
    std::vector<MediaRow> rows;
};

// Limits of what a list may hold, checked when a file is read and kept by every search, so any
// list the player saves can be read back. A room PC holds far fewer video files; the limits keep
// a corrupt or hostile file from costing more than some tens of megabytes and a second.
inline constexpr std::size_t kMaxListRows = 100000;
inline constexpr std::int64_t kMaxListFileBytes = 64 << 20;
// Longest line: a path of PATH_MAX bytes with the line's numbers.
inline constexpr std::size_t kMaxListLineBytes = 8192;

// The file could not be read as a list: "File <file> not found" or "File contains no data or
// corrupt file <file>".
class MediaListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a list written by WriteMediaList, UTF-8 text with CR LF line ends:
//   "2,<rows>", then "cw <column>,<width>" per column, then "<column>,<row>,<image>,<text>" per
//   non-empty cell, with CR written as TAB and LF as backspace (8) in the text.
// Anything else is refused whole, so a refused file never yields part of a list: a missing file,
// a first line without non-zero columns and rows, more rows than kMaxListRows, a file above
// kMaxListFileBytes or a line above kMaxListLineBytes, a line that does not end in CR LF or is
// not one of the two forms, a number out of range, a width outside 0..32767, a cell outside the
// declared rows and columns, a row without its caption. Widths of columns the list does not have
// and cells of declared columns beyond its two are ignored. Throws MediaListError.
MediaList ReadMediaList(const std::string& file);
// Writes the list in that form, through a temporary file renamed over `file`, so a crash leaves
// the old list or the new one, never a part. Throws MediaListError when it cannot write.
void WriteMediaList(const std::string& file, const MediaList& list);

} // namespace lodgeview
