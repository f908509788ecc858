/*
 * Builds the logo playlist for the player. RebuildLogoIni reads the player options from NGTV.INI,
 * LogoFolder turns them into a logo folder, BuildLogoList lists that folder's files with a display
 * time from LogoDisplayTime, and the result is written to logo.ini and returned.
 */
#include "logooverlay/LogoList.h"

#include "platform/Text.h"

#include "player/config/IniFile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace lodgeview {

// The time is the integer that leads the first 10 characters of the file name, with blanks skipped
// and a sign allowed. A name without a positive leading number, such as "logo.png", gets 60000.
int LogoDisplayTime(const std::string& fileName)
{
    const IntegerSyntax leadingNumber =
        IntegerSyntax().WithSign(IntegerSign::PlusOrMinus).SkippingBlanks(" \t").Prefix().Clamped();
    const int value = ReadInteger<int>(std::string_view(fileName).substr(0, 10), leadingNumber).value_or(0);
    return value <= 0 ? 60000 : value;
}

std::string LogoFolder(const std::string& baseFolder, const std::string& playerOptions, bool variant)
{
    std::string lower = playerOptions;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const bool deinterlace = lower.find("deinterlace") != std::string::npos;
    // baseFolder is joined as is, so it must end with a separator. For example, "/srv/" with
    // options containing "Deinterlace" and variant true gives "/srv/adv/logo/slogoa".
    return baseFolder + "adv/logo/" + (deinterlace ? "s" : "") + "logo" + (variant ? "a" : "");
}

std::string BuildLogoList(const std::string& folder)
{
    std::string list;
    std::error_code ec;
    // The loop stops at the first error, so a missing folder gives an empty list.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sizeError;
        if (!it->is_regular_file(sizeError) || it->file_size(sizeError) == 0 || sizeError)
            continue;
        if (!list.empty())
            list += ';';
        list += it->path().string() + ", " + std::to_string(LogoDisplayTime(it->path().filename().string())) + ", 200";
    }
    return list;
}

std::string RebuildLogoIni(const std::string& baseFolder, bool variant)
{
    const std::string options = ReadIniText(baseFolder + "NGTV.INI", "PLAYER", "OPTIONS", "", kToolIniValueMax);
    const std::string list = BuildLogoList(LogoFolder(baseFolder, options, variant));
    WriteIniText(baseFolder + "logo.ini", "LOGO", "logo-file", list);
    return list;
}

} // namespace lodgeview
