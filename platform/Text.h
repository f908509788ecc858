#pragma once
// The text helpers every program shares (no Qt): the one integer reader, the list splitters,
// the "hh:mm:ss" time texts and the seek fraction. Every integer read from text in the system goes through
// ReadInteger; a caller states the syntax it accepts with an IntegerSyntax instead of writing a
// parser of its own.
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <vector>

namespace lodgeview {

// The blanks of the C library (isspace in the "C" locale).
inline constexpr std::string_view kCBlanks = " \t\n\v\f\r";

enum class IntegerSign {
    None,       // digits only
    MinusOnly,  // an optional "-"
    PlusOrMinus // an optional "+" or "-"
};

// What ReadInteger accepts. The default is the strictest reading: the whole text is digits of
// base 10, without sign or blanks, and the number fits the type.
struct IntegerSyntax {
    IntegerSign sign = IntegerSign::None;
    // Characters skipped before the sign; those skipped after the digits when the whole text
    // must be the number (a prefix reading ignores everything after the digits anyway).
    std::string_view leadingBlanks;
    std::string_view trailingBlanks;
    // false: the text holds nothing but the number (and the blanks named). true: the number is
    // the digits up to the first other character, and the rest of the text does not count.
    bool prefix = false;
    // A number past the type's range reads as the nearer limit instead of as no number.
    bool clamp = false;
    int base = 10;

    constexpr IntegerSyntax WithSign(IntegerSign s) const
    {
        IntegerSyntax c = *this;
        c.sign = s;
        return c;
    }
    constexpr IntegerSyntax SkippingBlanks(std::string_view leading, std::string_view trailing = {}) const
    {
        IntegerSyntax c = *this;
        c.leadingBlanks = leading;
        c.trailingBlanks = trailing;
        return c;
    }
    constexpr IntegerSyntax Prefix() const
    {
        IntegerSyntax c = *this;
        c.prefix = true;
        return c;
    }
    constexpr IntegerSyntax Clamped() const
    {
        IntegerSyntax c = *this;
        c.clamp = true;
        return c;
    }
    constexpr IntegerSyntax Base(int b) const
    {
        IntegerSyntax c = *this;
        c.base = b;
        return c;
    }
};

// The C library's strtol reading: leading blanks, an optional sign, the digits up to the first
// other character (with Clamped(), strtol's saturation too).
inline constexpr IntegerSyntax kStrtolSyntax =
    IntegerSyntax().WithSign(IntegerSign::PlusOrMinus).SkippingBlanks(kCBlanks).Prefix();

// The integer `text` holds as `syntax` reads it; none when there is no digit where the number
// must start, when other characters follow a number that must fill the text, or when the
// number is outside T's range and the syntax does not clamp. A sign is followed by a digit
// ("+-1", "- 1" are no number); an unsigned T takes no "-".
template <typename T>
std::optional<T> ReadInteger(std::string_view text, const IntegerSyntax& syntax = {})
{
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>, "ReadInteger reads integers");
    const std::size_t start = text.find_first_not_of(syntax.leadingBlanks);
    const char* first = text.data() + (start == std::string_view::npos ? text.size() : start);
    const char* const end = text.data() + text.size();
    bool negative = false;
    if (first != end && *first == '+') {
        if (syntax.sign != IntegerSign::PlusOrMinus || ++first == end || *first == '-')
            return std::nullopt;
    } else if (first != end && *first == '-') {
        if (syntax.sign == IntegerSign::None)
            return std::nullopt;
        negative = true;
    }
    T value{};
    const auto [stop, error] = std::from_chars(first, end, value, syntax.base);
    if (error == std::errc::invalid_argument)
        return std::nullopt;
    if (!syntax.prefix && std::string_view(stop, static_cast<std::size_t>(end - stop)).find_first_not_of(syntax.trailingBlanks) !=
                              std::string_view::npos)
        return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        if (!syntax.clamp)
            return std::nullopt;
        return negative ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
    }
    return value;
}

// The integer a server text starts with, as the terminals read it: leading C
// blanks skipped, an optional sign, the digits up to the first other character; 0 without
// digits; a number past the range reads as the nearer limit.
long long TextToInteger(std::string_view text);

// Splits `text` at every `separator` outside brackets. "(", "[" and "{" raise the nesting depth and
// ")", "]" and "}" lower it, whatever their kind; a closer without an opener is plain text. Items
// are trimmed of bytes <= 0x20 at both ends.
// - Text without the separator gives one item, or none when empty.
// - A separator as the last character adds a trailing empty item: "a|" gives "a", "".
// - Brackets still open at the end do not swallow the rest: "a|(b" gives "a", "(b".
std::vector<std::string> SplitFields(const std::string& text, char separator);

// A list value split into its entries (the player's Options at its Delimiter, VIDEO_EXT and
// RATIO at "^"): an empty entry between two delimiters stays, a delimiter at the very end adds
// none, an empty text gives none, an empty delimiter leaves the text whole.
std::vector<std::string> SplitDelimitedList(const std::string& text, const std::string& delimiter);

// "hh:mm:ss" -> milliseconds: three fields split as SplitFields does (so blanks around a field
// are allowed), each a decimal int with an optional "-". Throws std::invalid_argument with the
// message "[" + text + "]입력된 형식을 변환할 수 없습니다." when a field is missing or not a number.
std::int64_t TimeTextToMs(const std::string& text);
// Milliseconds -> "hh:mm:ss", seconds rounded half to even; 100 hours and more give three hour
// digits; a time before 0 reads as 0.
std::string MsToTimeText(std::int64_t ms);
// The seek fraction of a stream address: up to 15 significant digits, "." as decimal point,
// no trailing zeros, exponent form ("4.5E-6") below 0.00001.
std::string SeekFraction(double fraction);

} // namespace lodgeview
