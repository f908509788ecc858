// The ad/OSD list reply reader of OvlSync (ParseAdList: CP949 text, pugixml), into an empty list
// each time, as the program reads one reply.
#include "adsync/MVK_XML_EX.h"
#include "fuzz/FuzzInput.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace lodgeview;
    AdListData list;
    if (!ParseAdList(fuzz::Text(data, size), list))
        return 0;
    Field(list.resultFields, "CODE");
    Field(list.resultFields, "VER");
    // The order names each category once, and every named list is in it (a name without a list,
    // from an ADV_LIST with two CATEGORY children, is the readers' to skip).
    const auto& order = list.categoryOrder;
    for (auto at = order.begin(); at != order.end(); ++at)
        if (std::find(at + 1, order.end(), *at) != order.end())
            __builtin_trap();
    for (const auto& [name, items] : list.categories)
        if (!name.empty() && std::find(order.begin(), order.end(), name) == order.end())
            __builtin_trap();
    return 0;
}
