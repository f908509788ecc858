#pragma once
// ASCII text rules shared by the files and protocols the programs read: names compared without
// regard to ASCII letter case (INI names, HTTP field names and units, process names, the start
// command) and values with their blanks and tabs around them taken off.
#include <algorithm>
#include <string>
#include <string_view>

namespace lodgeview {

inline char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string AsciiLower(std::string text)
{
    for (char& c : text)
        c = AsciiLower(c);
    return text;
}

inline bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

// Without the blanks and tabs at either end.
inline std::string_view TrimBlanks(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace lodgeview
