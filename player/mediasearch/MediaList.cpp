/*
 * Reads and writes the media list's text file and formats the byte sizes shown in its rows.
 * WriteMediaList builds the whole text in memory and commits it through QSaveFile. That text is a
 * header line, one "cw" line per column, and one line per non-empty cell, with CR and LF inside a
 * cell mapped by Escaped. ListReader reads the file whole under a size bound, cuts it into CR LF
 * lines with NextLine, and fills a list sized from the header; every failed check throws
 * MediaListError through Check, so a partial list never leaves Read. GetFileSize64 answers whether
 * a list file has anything to read.
 */
#include "player/mediasearch/MediaList.h"

#include "platform/Text.h"
#include "platform/WholeFile.h"

#include <QFile>
#include <QSaveFile>

#include <cstdio>
#include <optional>
#include <string_view>
#include <sys/stat.h>

namespace lodgeview {

// QFile::decodeName turns the path's bytes, taken in the local 8-bit encoding, into a QString.
QString LocalPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

namespace {

// TAB and backspace stand in for CR and LF inside a cell's text, so a caption can never break the
// file's CR LF line structure.
constexpr char kTab = '\t', kBackspace = '\b';

// Maps byte by byte and leaves every other byte as it is: "a\r\nb" becomes "a", TAB, backspace,
// "b".
std::string Escaped(const std::string& text)
{
    std::string out = text;
    for (char& c : out) {
        if (c == '\r')
            c = kTab;
        else if (c == '\n')
            c = kBackspace;
    }
    return out;
}

// The reader's inverse of Escaped, applied to the text part of a cell line.
std::string Unescaped(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c == kTab)
            c = '\r';
        else if (c == kBackspace)
            c = '\n';
    }
    return out;
}

// A whole decimal integer (optional "-", digits only) that fits in int.
bool ParseInt(std::string_view text, int& value)
{
    const std::optional<int> read = ReadInteger<int>(text, IntegerSyntax().WithSign(IntegerSign::MinusOnly));
    // value is written only when the whole text parses; on failure the caller's variable keeps its
    // old value and the false result reaches Check.
    if (read)
        value = *read;
    return read.has_value();
}

// Splits off the text up to the next comma; false when there is none.
bool TakeField(std::string_view& line, std::string_view& field)
{
    // Only the first comma splits, so later commas stay in `line`: this is what lets a path hold
    // commas, as in "0,3,3,/a,b.mkv", which gives column 0, row 3, image 3 and text "/a,b.mkv".
    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos)
        return false;
    field = line.substr(0, comma);
    line.remove_prefix(comma + 1);
    return true;
}

class ListReader {
public:
    explicit ListReader(const std::string& file) : file_(file) {}

    MediaList Read()
    {
        // A file over the bound, one that grows past it while it is read, and anything but a
        // regular file are refused.
        const WholeFile file = ReadWholeFile(file_, static_cast<std::size_t>(kMaxListFileBytes));
        // A file that cannot be opened gets its own "not found" message; every other refusal uses
        // the corrupt-file message of Check.
        if (!file.opened)
            throw MediaListError("File " + file_ + " not found");
        Check(file.Complete() && file.regular);
        std::string_view rest(file.bytes);
        std::string_view line;
        // The header line must exist, so a file with no CR LF at all is refused here.
        Check(NextLine(rest, line));
        std::string_view field;
        int columns = 0, rows = 0;
        // The header is "columns,rows": "2,5" gives columns 2 and rows 5; the rows field is the
        // rest of the line and must parse whole.
        Check(TakeField(line, field) && ParseInt(field, columns) && ParseInt(line, rows));
        // Bounding rows before the resize below keeps a hostile header from allocating more than
        // kMaxListRows rows.
        Check(columns > 0 && rows > 0 && static_cast<std::size_t>(rows) <= kMaxListRows);
        MediaList list;
        list.rows.resize(static_cast<std::size_t>(rows));
        // Records per row whether a non-empty caption arrived; the check waits until all lines are
        // read, because cell lines may come in any order.
        std::vector<bool> captioned(list.rows.size(), false);
        while (NextLine(rest, line)) {
            if (line.substr(0, 3) == "cw ") {
                line.remove_prefix(3);
                int column = 0, width = 0;
                Check(TakeField(line, field) && ParseInt(field, column) && ParseInt(line, width));
                // A width for a column the list does not have passes this check but is dropped on
                // the next line.
                Check(column >= 0 && width >= 0 && width <= 32767);
                if (column < MediaList::kColumns)
                    list.widths[column] = width;
                continue;
            }
            int column = 0, row = 0, image = 0;
            Check(TakeField(line, field) && ParseInt(field, column));
            Check(TakeField(line, field) && ParseInt(field, row));
            Check(TakeField(line, field) && ParseInt(field, image));
            // Columns are checked against the declared count, not kColumns: a column 2 or above
            // passes here and is then ignored.
            Check(column >= 0 && column < columns && row >= 0 && row < rows);
            MediaRow& target = list.rows[static_cast<std::size_t>(row)];
            // A later line for the same cell overwrites an earlier one, caption and image alike.
            if (column == 0) {
                target.caption = Unescaped(line);
                target.image = image;
                captioned[static_cast<std::size_t>(row)] = !line.empty();
            } else if (column == 1) {
                target.sizeText = Unescaped(line);
            }
        }
        // Every line ends in CR LF: a file cut inside a line leaves bytes behind.
        Check(rest.empty());
        // Every declared row needs a non-empty caption, so a header that declares more rows than
        // the cell lines fill is refused.
        for (bool has : captioned)
            Check(has);
        return list;
    }

private:
    // Throws rather than returning, so Read stops at the first failed check with nothing built
    // handed back.
    void Check(bool ok) const
    {
        if (!ok)
            throw MediaListError("File contains no data or corrupt file " + file_);
    }

    // The next line without its CR LF; false at the end of the text or before a line that does
    // not end in CR LF. A line may hold neither CR nor LF of its own, nor exceed the limit.
    bool NextLine(std::string_view& rest, std::string_view& line) const
    {
        // A lone CR or LF before the first CR LF ends up inside `line`, and the Check below
        // refuses it; text after the last CR LF stays in `rest`.
        const std::size_t end = rest.find("\r\n");
        if (end == std::string_view::npos)
            return false;
        line = rest.substr(0, end);
        Check(line.size() <= kMaxListLineBytes && line.find_first_of("\r\n") == std::string_view::npos);
        rest.remove_prefix(end + 2);
        return true;
    }

    // A reference to the caller's string; ReadMediaList's temporary ListReader ends within the
    // call, while that string still lives.
    const std::string& file_;
};

} // namespace

// For FormatByteSize(2, 1572864): divisor 1048576, whole 1, cents (524288 * 100 + 524288) /
// 1048576 = 50, giving "1.50".
std::string FormatByteSize(int unit, std::int64_t bytes)
{
    if (unit < 0 || unit > 3)
        throw std::invalid_argument("size unit " + std::to_string(unit) + " is not 0..3");
    const std::uint64_t divisor = std::uint64_t{1} << (10 * unit);
    // Negating in unsigned arithmetic also covers the most negative int64, whose magnitude 2^63
    // fits in uint64 but not in int64.
    const std::uint64_t magnitude = bytes < 0 ? 0 - static_cast<std::uint64_t>(bytes) : static_cast<std::uint64_t>(bytes);
    std::uint64_t whole = magnitude / divisor;
    // The remainder is below 2^30, so remainder * 100 cannot overflow.
    std::uint64_t cents = (magnitude % divisor * 100 + divisor / 2) / divisor;
    // Rounding can carry into the whole part: unit 1, bytes 1023 gives cents (102300 + 512) / 1024
    // = 100, so whole becomes 1 and the text "1.00".
    if (cents == 100) {
        ++whole;
        cents = 0;
    }
    std::string digits = std::to_string(whole);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits left, that one included, are a multiple of
        // three: "1234567" gets commas before indexes 1 and 4.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    // Room for ".", two digits and the terminating NUL; cents is always 0..99 here.
    char fraction[4];
    std::snprintf(fraction, sizeof fraction, ".%02u", static_cast<unsigned>(cents));
    return (bytes < 0 ? "-" : "") + text + fraction;
}

std::string SizeText(std::int64_t bytes) { return FormatByteSize(2, bytes) + "Mbyte"; }

std::int64_t GetFileSize64(const std::string& path)
{
    struct stat st = {};
    // stat follows links; a failed stat or a non-regular file gives 0, which Restore reads as
    // nothing to restore.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? st.st_size : 0;
}

MediaList ReadMediaList(const std::string& file) { return ListReader(file).Read(); }

void WriteMediaList(const std::string& file, const MediaList& list)
{
    // The header always declares kColumns columns; a list with no rows writes a row count of 0.
    std::string text = std::to_string(MediaList::kColumns) + "," + std::to_string(list.rows.size()) + "\r\n";
    for (int c = 0; c < MediaList::kColumns; ++c)
        text += "cw " + std::to_string(c) + "," + std::to_string(list.widths[c]) + "\r\n";
    for (std::size_t r = 0; r < list.rows.size(); ++r) {
        const MediaRow& row = list.rows[r];
        // Empty cells are not written; the reader leaves such cells empty.
        if (!row.caption.empty())
            text += "0," + std::to_string(r) + "," + std::to_string(row.image) + "," + Escaped(row.caption) + "\r\n";
        // Sub-items carry no images of their own.
        if (!row.sizeText.empty())
            text += "1," + std::to_string(r) + ",-1," + Escaped(row.sizeText) + "\r\n";
    }
    // QSaveFile writes to a temporary file and renames it only on commit; if anything fails before
    // commit, the temporary file is discarded when `out` is destroyed and the old list stays.
    QSaveFile out(LocalPath(file));
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) || !out.commit())
        throw MediaListError("Cannot write " + file + ": " + out.errorString().toStdString());
}

} // namespace lodgeview
