#pragma once
// The play command of the menu pages. A page cannot call the player; it sets its status text to
//
//   "TAVIRA_VIDEO=" F0 "|" F1 "|" F2 "|" F3
//
// where each field is a name part of fixed length followed by the value. The names are the
// pages' choice; the player only skips them: 12, 6, 8 and 14 characters.
#include <optional>
#include <string>

namespace lodgeview {

inline constexpr char kPlayCommandPrefix[] = "TAVIRA_VIDEO=";

struct PlayCommand {
    std::string MovieId;                  // ID_MOVIE of the service requests
    std::string RatingClass;              // "X" or "Y": adult title ("Y": second loading picture and logo set)
    std::string PreviewFlag = "N";        // "N": paid check first; "Y": preview; other: neither
    std::string PreviewLength = "300000"; // milliseconds of a preview, as the page wrote them
};

// The command body of a status text: the text without its first 13 characters when it holds
// the prefix anywhere (case-sensitive), wherever the prefix stands. Nothing otherwise.
std::optional<std::string> PlayCommandBody(const std::string& statusText);

// The fields of a body, split at "|" outside brackets; an absent field counts as empty, an empty
// flag or length takes its default. Nothing when the movie id is empty. Characters, not bytes,
// are skipped, so a name part in Korean is skipped whole.
std::optional<PlayCommand> ParsePlayCommand(const std::string& body);

} // namespace lodgeview
