// The media panel's time texts: the reader of "hh:mm:ss" texts the player hands it
// (TimeTextToMs), and the writers of the position text and the seek fraction. The first byte
// chooses which is fed; the writers' output must read back.
#include "fuzz/FuzzInput.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace lodgeview;
    if (size == 0)
        return 0;
    const std::string rest = fuzz::Text(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        try {
            TimeTextToMs(rest);
        } catch (const std::invalid_argument&) {
        }
        break;
    case 1: {
        std::int64_t ms = 0;
        std::memcpy(&ms, rest.data(), std::min(rest.size(), sizeof ms));
        const std::string text = MsToTimeText(ms);
        // Up to about 140,000 years (hours within an int) the text reads back as whole
        // seconds, rounded.
        if (ms < 0 || ms >= std::int64_t{1} << 52)
            break;
        if (std::llabs(TimeTextToMs(text) - ms) > 500)
            __builtin_trap();
        break;
    }
    default: {
        double fraction = 0;
        std::memcpy(&fraction, rest.data(), std::min(rest.size(), sizeof fraction));
        // A position over the duration: 0 to 1.
        if (!(fraction >= 0 && fraction <= 1))
            break;
        const std::string text = SeekFraction(fraction);
        if (std::fabs(std::strtod(text.c_str(), nullptr) - fraction) > fraction * 1e-14)
            __builtin_trap();
        break;
    }
    }
    return 0;
}
