/*
 * Text helpers built on ReadInteger: field and list splitting, conversions between "hh:mm:ss" and
 * milliseconds, and the seek fraction's decimal form. TimeTextToMs reads its fields through
 * SplitFields, so the trimming and bracket rules apply to time texts too.
 */
#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace lodgeview {
namespace {

// Every byte up to and including the space counts as blank, tabs and newlines among them; bytes
// from 0x80 up are kept because the char is read as unsigned.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 0x20; }

std::string Trimmed(const std::string& text, std::size_t begin, std::size_t end)
{
    while (begin < end && IsBlankOrControl(text[begin]))
        ++begin;
    while (end > begin && IsBlankOrControl(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

} // namespace

long long TextToInteger(std::string_view text) { return ReadInteger<long long>(text, kStrtolSyntax.Clamped()).value_or(0); }

std::vector<std::string> SplitFields(const std::string& text, char separator)
{
    std::vector<std::string> items;
    // Without the separator the bracket scan is skipped: "  x " gives {"x"}, and "" gives no item
    // rather than one empty item.
    if (text.find(separator) == std::string::npos) {
        if (!text.empty())
            items.push_back(Trimmed(text, 0, text.size()));
        return items;
    }
    std::size_t depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '(' || c == '[' || c == '{') {
            ++depth;
        } else if ((c == ')' || c == ']' || c == '}') && depth > 0) {
            --depth;
        } else if (c == separator && depth == 0) {
            items.push_back(Trimmed(text, start, i));
            start = i + 1;
        }
    }
    // The last item ends with the text whatever the depth, and is empty after a final separator.
    items.push_back(Trimmed(text, start, text.size()));
    return items;
}

std::vector<std::string> SplitDelimitedList(const std::string& text, const std::string& delimiter)
{
    std::vector<std::string> entries;
    std::size_t start = 0;
    if (!delimiter.empty()) {
        for (std::size_t at; (at = text.find(delimiter, start)) != std::string::npos; start = at + delimiter.size())
            entries.push_back(text.substr(start, at - start));
    }
    if (start < text.size())
        entries.push_back(text.substr(start));
    return entries;
}

std::int64_t TimeTextToMs(const std::string& text)
{
    const std::vector<std::string> fields = SplitFields(text, ':');
    const auto field = [&](std::size_t at) -> std::int64_t {
        if (at < fields.size()) {
            if (const std::optional<int> value = ReadInteger<int>(fields[at], IntegerSyntax().WithSign(IntegerSign::MinusOnly)))
                return *value;
        }
        throw std::invalid_argument("[" + text + "]입력된 형식을 변환할 수 없습니다.");
    };
    // Fields past the third are ignored. "01:02:03" gives 3600000 + 120000 + 3000 = 3723000; the
    // sum is 64-bit, so int fields cannot overflow it.
    return field(0) * 3600000 + field(1) * 60000 + field(2) * 1000;
}

std::string MsToTimeText(std::int64_t ms)
{
    // A position before the start reads as the start.
    ms = std::max<std::int64_t>(ms, 0);
    std::int64_t seconds = ms / 1000;
    const std::int64_t rest = ms % 1000;
    // Rounds half to even: 1500 ms gives 2 s, 2500 ms stays 2 s, and 2501 ms gives 3 s.
    if (rest > 500 || (rest == 500 && seconds % 2 == 1))
        ++seconds;
    char text[40];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

std::string SeekFraction(double fraction)
{
    if (fraction == 0)
        return "0";
    // 15 significant digits "d.dddddddddddddde-xx", independent of the locale.
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(fraction), std::chars_format::scientific, 14);
    if (error != std::errc())
        throw std::invalid_argument("seek fraction cannot be written");
    const std::string text(buffer, end);
    const std::size_t e = text.find('e');
    // The leading digit plus the digits after the point: 4.5e-6 gives "450000000000000", cut to
    // "45". Since fraction is not zero, some digit is nonzero.
    std::string digits = text.substr(0, 1) + text.substr(2, e - 2);
    digits.erase(digits.find_last_not_of('0') + 1);
    const int exponent =
        ReadInteger<int>(std::string_view(text).substr(e + 1), IntegerSyntax().WithSign(IntegerSign::PlusOrMinus)).value_or(0);

    const std::string sign = fraction < 0 ? "-" : "";
    if (exponent < -5) {
        const std::string mantissa = digits.size() > 1 ? digits.substr(0, 1) + "." + digits.substr(1) : digits;
        return sign + mantissa + "E" + std::to_string(exponent);
    }
    if (exponent < 0)
        return sign + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
    // Digits that end at or before the units place make a whole number: 150 has digits "15" and
    // whole 3, so "150". Otherwise the point follows whole digits: 12.5 gives "12.5".
    if (digits.size() <= whole)
        return sign + digits + std::string(whole - digits.size(), '0');
    return sign + digits.substr(0, whole) + "." + digits.substr(whole);
}

} // namespace lodgeview
