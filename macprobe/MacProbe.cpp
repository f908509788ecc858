/*
 * Picks a network card's hardware address by scanning a sysfs-style folder. Each interface folder
 * except "lo" competes if the first line of its "address" file is a colon-separated address with a
 * non-zero digit. The lowest "ifindex" wins, and an equal index keeps the earlier entry.
 * GetMacAddr copies the upper-cased winner into the caller's buffer.
 */
#include "macprobe/MacProbe.h"

#include "platform/Text.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace lodgeview {
namespace {

std::string ReadFirstLine(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// "aa:bb:cc:dd:ee:ff" with at least one non-zero byte; loopback and tunnels have none.
bool IsHardwareAddress(const std::string& text)
{
    // The length 17 is six two-digit pairs plus five colons. For example, "00:00:00:00:00:00" fits
    // the form but is rejected because no digit is non-zero.
    if (text.size() != 17)
        return false;
    bool nonZero = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i % 3 == 2) {
            if (c != ':')
                return false;
        } else if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return false;
        } else if (c != '0') {
            nonZero = true;
        }
    }
    return nonZero;
}

} // namespace

std::string FindMacAddress(const std::string& netClassDir)
{
    std::error_code ec;
    std::string best;
    long bestIndex = LONG_MAX;
    // A folder that cannot be opened sets ec and yields no entries, so the result is "".
    for (const auto& entry : std::filesystem::directory_iterator(netClassDir, ec)) {
        if (entry.path().filename() == "lo")
            continue;
        const std::string address = ReadFirstLine(entry.path() / "address");
        if (!IsHardwareAddress(address))
            continue;
        const std::string indexText = ReadFirstLine(entry.path() / "ifindex");
        // An empty ifindex ranks LONG_MAX - 1, just under the starting bestIndex, so such an
        // interface can still be chosen.
        const long index = indexText.empty() ? LONG_MAX - 1 : ReadInteger<long>(indexText, kStrtolSyntax.Clamped()).value_or(0);
        if (index < bestIndex) {
            bestIndex = index;
            best = address;
        }
    }
    std::transform(best.begin(), best.end(), best.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return best;
}

} // namespace lodgeview

extern "C" __attribute__((visibility("default"))) int GetMacAddr(char* buffer)
{
    const std::string address = lodgeview::FindMacAddress("/sys/class/net");
    // The length must stay below MACPROBE_BUFFER_SIZE so the NUL fits. On -1 the buffer is left
    // untouched.
    if (address.empty() || address.size() >= MACPROBE_BUFFER_SIZE)
        return -1;
    std::memcpy(buffer, address.c_str(), address.size() + 1);
    return 0;
}
