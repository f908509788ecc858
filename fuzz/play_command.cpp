// The command channel's parser of a menu page's status text: the play command's body
// (PlayCommandBody) and its fields (ParsePlayCommand).
#include "fuzz/FuzzInput.h"
#include "player/session/PlayCommand.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace lodgeview;
    const std::string status = fuzz::Text(data, size);
    // The status text as the page sets it, and the body alone, as a page could shape it.
    for (const std::string& body : {PlayCommandBody(status).value_or(""), status}) {
        const auto command = ParsePlayCommand(body);
        if (command && (command->MovieId.empty() || command->PreviewFlag.empty() || command->PreviewLength.empty()))
            __builtin_trap();
    }
    return 0;
}
