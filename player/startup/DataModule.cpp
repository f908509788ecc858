/*
 * Reads the player's settings from three INI files in the installation folder into TDM, builds
 * server page addresses, and sets the first ratio entry of a PlaybackState.
 */
#include "player/startup/DataModule.h"

#include "platform/Text.h"
#include "player/config/IniFile.h"

namespace lodgeview {

int SelectedValue(const std::string& text)
{
    // As the C library's strtol reads a whole text: leading blanks, a sign, nothing after the digits.
    const IntegerSyntax selected = IntegerSyntax().WithSign(IntegerSign::PlusOrMinus).SkippingBlanks(kCBlanks);
    // Text that is not a whole integer reads as 0, so " 2" gives 2 and "2x" gives 0.
    return ReadInteger<int>(text, selected).value_or(0);
}

void TDM::DataModuleCreate(const std::string& appPath)
{
    AppPath = appPath;
    const std::string ngtv = AppPath + "NGTV.INI";
    const std::string port = ReadIniText(ngtv, "HTTP", "PORT", "");
    PortSuffix = port.empty() ? "" : ":" + port;
    DefaultPlayer = ReadIniText(ngtv, "PLAYER", "DEFAULT_PLAYER", "");
    StartMode = ReadIniText(ngtv, "PLAYER", "MODE", "0");
    OptionDelimiter = ReadIniText(ngtv, "PLAYER", "Delimiter", "|");
    PlayerOptions = SplitDelimitedList(ReadIniText(ngtv, "PLAYER", "Options", kDefaultPlayerOptions), OptionDelimiter);
    // Identify accepts any value of 1 or more, while Cartoon accepts exactly 1: "2" turns on the
    // first but not the second.
    IdentifyEnabled = SelectedValue(ReadIniText(AppPath + "NGTV_CONFIG.INI", "IDENTIFY", "SELECTED", "0")) >= 1;
    CartoonEnabled = SelectedValue(ReadIniText(AppPath + "CARTOON.INI", "PRODUCT_MODE", "SELECTED", "0")) == 1;
    VideoExtList = SplitDelimitedList(ReadIniText(ngtv, "SEARCH", "VIDEO_EXT", ""), "^");
    RatioList = SplitDelimitedList(ReadIniText(ngtv, "VIDEO", "RATIO", ""), "^");
    NoticeList.clear();
}

std::string TDM::ServerPage(const std::string& path) const { return "http://" + ServerHost + PortSuffix + path; }

PlaybackState::PlaybackState(const TDM& settings) : RatioIndex(settings.RatioList.empty() ? -1 : 0) {}

} // namespace lodgeview
