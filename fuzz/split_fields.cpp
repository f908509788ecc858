// SplitFields, which reads the menu pages' play command, the panel's time texts and the start-up
// parameters. The first byte is the separator. Every item comes trimmed, and no item is longer
// than the text.
#include "fuzz/FuzzInput.h"
#include "platform/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const char separator = static_cast<char>(data[0]);
    const std::string text = lodgeview::fuzz::Text(data + 1, size - 1);
    const auto items = lodgeview::SplitFields(text, separator);
    std::size_t total = 0;
    for (const std::string& item : items) {
        if (!item.empty() &&
            (static_cast<unsigned char>(item.front()) <= 0x20 || static_cast<unsigned char>(item.back()) <= 0x20))
            __builtin_trap();
        total += item.size();
    }
    if (total > text.size() || (text.empty() && !items.empty()))
        __builtin_trap();
    return 0;
}
