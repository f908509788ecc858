// The purchase page's status record: its tokens (ParseStatusRecord) and the outcome the payment
// dialog takes from it (OutcomeOfStatus).
#include "fuzz/FuzzInput.h"
#include "payment/StatusRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace lodgeview;
    const std::string text = fuzz::Text(data, size);
    const auto record = ParseStatusRecord(text);
    for (const auto& [key, value] : record)
        if (key.find('|') != std::string::npos || value.find('|') != std::string::npos)
            __builtin_trap();
    if (const auto outcome = OutcomeOfStatus(text); outcome && outcome->resultCode != 0 && outcome->resultCode != -2)
        __builtin_trap();
    return 0;
}
