#pragma once
// TDM: the player-wide settings, read once at start-up from the INI files of the installation
// folder and completed by the start-up check, constant from then on. Later code uses these values
// and never reads the command line, the registry or the INI files again. What changes while the
// player runs is PlaybackState.
#include "player/service/ServiceExchange.h"

#include <string>
#include <utility>
#include <vector>

namespace lodgeview {

struct TDM {
    std::string AppPath;    // installation folder, with trailing "/"
    std::string ServerHost; // command-line parameter 1
    std::string PortSuffix; // ":" + [HTTP] PORT, then command-line parameter 2
    std::string SiteName;   // registry NM_SITE, else looked up on the server
    std::string RoomNo = kRoomNumber;
    std::string EquipId = "1";
    std::string DefaultPlayer;   // program that opens local media files; "" = associated one
    std::string StartMode = "0"; // "1": start with the mini window only
    std::string OptionDelimiter = "|";
    std::vector<std::string> PlayerOptions; // given to the media player with every item
    bool IdentifyEnabled = false;           // adult titles need the age check
    bool CartoonEnabled = false;            // the cartoon service is offered
    std::vector<std::string> VideoExtList;
    std::vector<std::string> RatioList;
    std::vector<std::pair<std::string, std::string>> NoticeList;

    // Fills the settings from NGTV.INI, NGTV_CONFIG.INI and CARTOON.INI in appPath.
    void DataModuleCreate(const std::string& appPath);
    // The address of a page of the VOD server: "http://" + ServerHost + PortSuffix + path.
    std::string ServerPage(const std::string& path) const;
};

// The player's state that changes while it runs and that more than one part touches. The owner
// (PlayerApp) holds it and hands it to each writer and reader; all of them run on the
// user-interface thread, and a job for a worker gets copies.
struct PlaybackState {
    // RatioIndex starts at the first entry of settings.RatioList, or at -1 when it has none.
    explicit PlaybackState(const TDM& settings);

    // The movie item added last and the options it got. Written by MovieSession as it adds a
    // movie (not an advertisement); read by MediaControl, whose seeks restart that item at the
    // new position with the same options.
    std::string LastMovieUrl;
    std::vector<std::string> LastMovieOptions;
    // The entry of TDM::RatioList in force, -1 when the list is empty. Written and read by
    // MediaControl (the ratio button).
    int RatioIndex = -1;
};

inline constexpr char kDefaultPlayerOptions[] = ":vout-filter=deinterlace|:deinterlace-mode=linear|http-caching=4000";

// A SELECTED value as an integer; text that is not a decimal integer reads as 0, so one bad key
// does not stop the start-up.
int SelectedValue(const std::string& text);

} // namespace lodgeview
