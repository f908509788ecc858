#pragma once
// The play-status report, the longest record the player sends and the one it sends most often:
// the input of the cipher's and the service exchange's benchmarks.
#include "player/service/ServiceExchange.h"

#include <string>

namespace lodgeview::bench {

inline const std::string kStatusRecord = PlayRecord({
    {"TP_VIEW", "20"},
    {"NO_ROOM", "100"},
    {"ID_MOVIE", "M000123456"},
    {"ID_SERIESE", "0"},
    {"DT_PLAY_START", "20261211093000"},
    {"DT_PLAY_END", "20261211110512"},
    {"ST_PLAY", "20"},
    {"TM_POSITION", "5712000"},
    {"ID_EQUIP", "1"},
    {"ID_MAC", "52:54:00:12:34:5F"},
    {"NO_HDD_SERIAL", "1A2B3C4D"},
});

} // namespace lodgeview::bench
