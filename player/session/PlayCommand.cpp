/*
 * Finds the play command in a page's status text and splits its body into a PlayCommand.
 * PlayCommandBody strips the prefix, and ParsePlayCommand then skips each field's name part by
 * UTF-8 characters, not bytes.
 */
#include "player/session/PlayCommand.h"

#include "platform/Text.h"

#include <vector>

namespace lodgeview {
namespace {

// text without its first n UTF-8 characters.
std::string SkipCharacters(const std::string& text, std::size_t n)
{
    // Each step passes one lead byte and every continuation byte (10xxxxxx) after it, so a
    // three-byte Hangul character counts as one; a text shorter than n characters gives "".
    std::size_t at = 0;
    for (; n > 0 && at < text.size(); --n) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            ++at;
    }
    return text.substr(at);
}

} // namespace

std::optional<std::string> PlayCommandBody(const std::string& statusText)
{
    if (statusText.find(kPlayCommandPrefix) == std::string::npos)
        return std::nullopt;
    // sizeof counts the terminating null, so 13 characters go from the front, wherever the prefix
    // was found.
    return SkipCharacters(statusText, sizeof kPlayCommandPrefix - 1);
}

std::optional<PlayCommand> ParsePlayCommand(const std::string& body)
{
    const std::vector<std::string> fields = SplitFields(body, '|');
    // An absent field, or one no longer than its name part, gives ""; with a 12-character name
    // part, twelve x's then "M01" yield "M01".
    const auto value = [&fields](std::size_t index, std::size_t nameLength) {
        return index < fields.size() ? SkipCharacters(fields[index], nameLength) : std::string();
    };
    PlayCommand command;
    command.MovieId = value(0, 12);
    if (command.MovieId.empty())
        return std::nullopt;
    command.RatingClass = value(1, 6);
    if (std::string flag = value(2, 8); !flag.empty())
        command.PreviewFlag = std::move(flag);
    if (std::string length = value(3, 14); !length.empty())
        command.PreviewLength = std::move(length);
    return command;
}

} // namespace lodgeview
