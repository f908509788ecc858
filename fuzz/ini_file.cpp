// The INI reader (player/config/IniFile) on a file of any bytes: the reads every program makes,
// the section list, and a write into one of the file's own sections (the first byte chooses
// which, and the key). The write must read back, keep every section, and leave every other
// key's value as it was.
#include "fuzz/FuzzInput.h"
#include "platform/AsciiText.h"
#include "player/config/IniFile.h"

#include <map>
#include <stdexcept>
#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace lodgeview;
    if (size == 0)
        return 0;
    const std::string file = fuzz::PutFile("NGTV.INI", fuzz::Text(data + 1, size - 1));

    for (const auto& [section, key] : {std::pair{"SERVER", "IP"}, {"HTTP", "PORT"}, {"PLAYER", "OPTIONS"}, {"LOGO_VER", "VER"}})
        ReadIniText(file, section, key, "default", kToolIniValueMax);

    // The values of a few keys in every section (up to 16), before the write.
    const char* const keys[] = {"IP", "PORT", "OPTIONS", "VER", "k"};
    const std::string absent = "\x01 absent";
    const auto sections = ReadIniSectionNames(file);
    std::map<std::pair<std::string, std::string>, std::string> before;
    for (std::size_t s = 0; s < sections.size() && s < 16; ++s) {
        if (!IniSectionExists(file, sections[s]))
            __builtin_trap();
        for (const char* key : keys)
            before[{sections[s], key}] = ReadIniText(file, sections[s], key, absent, std::string::npos);
    }

    const std::string section = sections.empty() ? "SERVER" : sections[data[0] % sections.size()];
    const std::string key = keys[data[0] / 16 % 5];
    try {
        WriteIniText(file, section, key, "127.0.0.1");
    } catch (const std::invalid_argument&) {
        return 0; // a section name the writer refuses ("]" inside, blank)
    }
    if (ReadIniText(file, section, key, "", std::string::npos) != "127.0.0.1")
        __builtin_trap();
    for (const auto& [where, value] : before) {
        const bool written = EqualsIgnoringAsciiCase(where.first, section) && EqualsIgnoringAsciiCase(where.second, key);
        if (!written && ReadIniText(file, where.first, where.second, absent, std::string::npos) != value)
            __builtin_trap();
    }
    for (const std::string& name : sections)
        if (!IniSectionExists(file, name))
            __builtin_trap();
    return 0;
}
