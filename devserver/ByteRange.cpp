#include "devserver/ByteRange.h"

#include "platform/AsciiText.h"
#include "platform/Text.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>

namespace lodgeview::devserver {
namespace {

constexpr std::size_t kUnbounded = std::numeric_limits<std::size_t>::max();

// A position of one or more digits; a value past what size_t holds counts as the largest.
std::optional<std::size_t> Position(std::string_view digits)
{
    // Clamping lets a huge last position like "0-99999999999999999999999" still mean "to the end"
    // rather than fail to read.
    return ReadInteger<std::size_t>(digits, IntegerSyntax().Clamped());
}

// The one range of a comma-separated list; empty list elements do not count. None when the
// list holds no range or several.
std::optional<std::string_view> OnlyRange(std::string_view list)
{
    std::optional<std::string_view> range;
    // Running begin up to list.size() inclusive reads the element after the last comma; "0-9, ,5-"
    // holds two ranges and gives none.
    for (std::size_t begin = 0; begin <= list.size();) {
        const std::size_t comma = std::min(list.find(',', begin), list.size());
        const std::string_view element = TrimBlanks(list.substr(begin, comma - begin));
        if (!element.empty()) {
            if (range)
                return std::nullopt;
            range = element;
        }
        begin = comma + 1;
    }
    return range;
}

RangeAnswer Unsatisfiable(std::size_t size) { return {416, 0, 0, "bytes */" + std::to_string(size)}; }

} // namespace

RangeAnswer WholeBody(std::size_t size) { return {200, 0, size, ""}; }

RangeAnswer AnswerRange(const std::string& field, std::size_t size)
{
    const std::size_t equals = field.find('=');
    // The unit is matched without case, so "Bytes=0-1" is read like "bytes=0-1".
    if (equals == std::string::npos || !EqualsIgnoringAsciiCase(std::string_view(field).substr(0, equals), "bytes"))
        return WholeBody(size);
    const std::optional<std::string_view> range = OnlyRange(std::string_view(field).substr(equals + 1));
    const std::size_t dash = range ? range->find('-') : std::string_view::npos;
    if (dash == std::string_view::npos)
        return WholeBody(size);
    const std::string_view firstText = range->substr(0, dash);
    const std::string_view lastText = range->substr(dash + 1);

    std::size_t first = 0;
    std::size_t end = size;  // past the last byte sent
    if (firstText.empty()) { // suffix-range: the last N bytes
        const std::optional<std::size_t> suffix = Position(lastText);
        if (!suffix)
            return WholeBody(size);
        // A suffix of 0, or an empty body, leaves nothing to send.
        if (*suffix == 0 || size == 0)
            return Unsatisfiable(size);
        // bytes=-500 on a 300-byte body gives first 0, so all 300 bytes come back as a 206 with
        // "bytes 0-299/300".
        first = size - std::min(*suffix, size);
    } else {
        const std::optional<std::size_t> start = Position(firstText);
        // An open end, as in "100-", counts as unbounded so that it reaches the last byte.
        const std::optional<std::size_t> last = lastText.empty() ? kUnbounded : Position(lastText);
        // A reversed range like "9-3" is invalid syntax, so it is ignored rather than answered
        // with 416.
        if (!start || !last || *last < *start)
            return WholeBody(size);
        if (*start >= size)
            return Unsatisfiable(size);
        first = *start;
        // bytes=0-999 on 500 bytes leaves end at 500, giving length 500 and "bytes 0-499/500".
        if (*last < size)
            end = *last + 1;
    }
    return {206, first, end - first,
            "bytes " + std::to_string(first) + "-" + std::to_string(end - 1) + "/" + std::to_string(size)};
}

} // namespace lodgeview::devserver
