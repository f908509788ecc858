/*
 * Converts between bytes and two-digit hexadecimal text for tests.
 */
#pragma once
// Test helper: bytes from and to hexadecimal text.
#include "platform/Text.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lodgeview::test {

inline std::vector<std::uint8_t> FromHex(const std::string& hex)
{
    std::vector<std::uint8_t> bytes;
    // Pairs are read from the start and an odd last digit is ignored, so "ABC" gives the single
    // byte 0xAB.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(ReadInteger<std::uint8_t>(std::string_view(hex).substr(i, 2), IntegerSyntax().Base(16)).value());
    return bytes;
}

inline std::string ToHex(const std::uint8_t* bytes, std::size_t n)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (std::size_t i = 0; i < n; ++i) {
        // The high nibble comes first in upper-case digits, so 0x3F gives "3F".
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 15];
    }
    return hex;
}

} // namespace lodgeview::test
