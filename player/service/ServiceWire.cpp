/*
 * Percent-encodes a text one byte at a time for the terminal protocol; each input byte yields at
 * most three characters, which is what the reserve allows for.
 */
#include "player/service/ServiceWire.h"

#include <string_view>

namespace lodgeview {

std::string UrlEncode(const std::string& text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        // Bytes are read unsigned so that high bytes encode correctly: 0xC3 gives 0xC3 >> 4 = 12
        // ('C') and 0xC3 & 15 = 3 ('3'), so "%C3".
        const unsigned char c = static_cast<unsigned char>(ch);
        const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          std::string_view("!$'()*-.@_").find(char(c)) != std::string_view::npos;
        if (kept) {
            out += char(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

} // namespace lodgeview
