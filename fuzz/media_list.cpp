// The reader of the media search list MediaSearch.dat (ReadMediaList). A file it accepts must
// survive being written and read again unchanged, as the player saves and reloads its list.
#include "fuzz/FuzzInput.h"
#include "player/mediasearch/MediaList.h"

#include <algorithm>
#include <iterator>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace lodgeview;
    const std::string file = fuzz::PutFile("MediaSearch.dat", fuzz::Text(data, size));
    MediaList list;
    try {
        list = ReadMediaList(file);
    } catch (const MediaListError&) {
        return 0;
    }
    if (list.rows.empty() || list.rows.size() > kMaxListRows)
        __builtin_trap();
    const std::string again = fuzz::ScratchFolder() + "/MediaSearch.again.dat";
    WriteMediaList(again, list);
    const MediaList reread = ReadMediaList(again);
    if (reread.rows != list.rows || !std::equal(std::begin(list.widths), std::end(list.widths), std::begin(reread.widths)))
        __builtin_trap();
    return 0;
}
