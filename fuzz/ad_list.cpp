// The ad/OSD list reply reader of OvlSync (ParseAdList: CP949 text, pugixml), into an empty list
// each time, as the program reads one reply.
#include "adsync/MVK_XML_EX.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace lodgeview;
    AdListData list;
    if (!ParseAdList(fuzz::Text(data, size), list))
        return 0;
    Field(list.resultFields, "CODE");
    Field(list.resultFields, "VER");
    for (const std::string& name : list.categoryOrder)
        if (name.empty() || !list.categories.count(name))
            __builtin_trap();
    return 0;
}
