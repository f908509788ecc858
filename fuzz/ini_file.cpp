// The INI reader (player/config/IniFile) on a file of any bytes: the reads every program makes,
// the section list, and a write, after which the file must read back the value written and
// still hold every section it held.
#include "fuzz/FuzzInput.h"
#include "player/config/IniFile.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace lodgeview;
    const std::string file = fuzz::PutFile("NGTV.INI", fuzz::Text(data, size));

    const auto sections = ReadIniSectionNames(file);
    for (const std::string& section : sections) {
        if (!IniSectionExists(file, section))
            __builtin_trap();
        ReadIniText(file, section, "IP", "", kToolIniValueMax);
    }
    for (const auto& [section, key] : {std::pair{"SERVER", "IP"}, {"HTTP", "PORT"}, {"PLAYER", "OPTIONS"}, {"LOGO_VER", "VER"}})
        ReadIniText(file, section, key, "default", std::string::npos);

    WriteIniText(file, "SERVER", "IP", "127.0.0.1");
    if (ReadIniText(file, "SERVER", "IP", "") != "127.0.0.1")
        __builtin_trap();
    const auto after = ReadIniSectionNames(file);
    for (const std::string& section : sections)
        if (!IniSectionExists(file, section))
            __builtin_trap();
    if (after.size() < sections.size())
        __builtin_trap();
    return 0;
}
