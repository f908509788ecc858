// The reader of the player's viewing record viewing.rec (ParseViewing, and FindLeftover on the
// file). A record it accepts must survive being written and read again unchanged, and its end
// must go out as one report.
#include "fuzz/FuzzInput.h"
#include "platform/CodePage.h"
#include "player/session/ViewingRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace lodgeview;
    const std::string text = fuzz::Text(data, size);
    std::string problem;
    const std::optional<Viewing> viewing = ParseViewing(text, problem);
    ViewingRecord record(fuzz::PutFile(kViewingRecordName, text));
    const bool left = record.FindLeftover("20250102030405");
    if (left != (viewing.has_value() && size <= kViewingRecordMax))
        __builtin_trap();
    if (!viewing) {
        if (problem.empty())
            __builtin_trap();
        return 0;
    }
    const std::optional<Viewing> again = ParseViewing(FormatViewing(*viewing), problem);
    if (!again || FormatViewing(*again) != FormatViewing(*viewing))
        __builtin_trap();
    if (left && Utf8ToCp949(record.LeftoverReport()).size() > kMaxRecordBytes)
        __builtin_trap();
    return 0;
}
