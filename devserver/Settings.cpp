/*
 * Parses the "name,key=value,..." switch values and range-checks whole numbers from them. The text
 * is split at every comma with no escaping: the first part is the name and each later part must
 * hold an '=' after a non-empty key, so "delay,ms=500" gives name "delay" with ms = "500". The
 * value keeps any further '=', and a repeated key takes its last value.
 */
#include "devserver/Settings.h"

#include "platform/Text.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace lodgeview::devserver {

NamedSettings ParseNamedSettings(const std::string& text)
{
    std::vector<std::string> parts;
    std::size_t begin = 0;
    for (std::size_t comma; (comma = text.find(',', begin)) != std::string::npos; begin = comma + 1)
        parts.push_back(text.substr(begin, comma - begin));
    parts.push_back(text.substr(begin));

    // An empty text still gives one part, so the result is an empty name with no settings.
    NamedSettings named{parts[0], {}};
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::size_t equals = parts[i].find('=');
        if (equals == std::string::npos || equals == 0)
            throw std::invalid_argument("setting \"" + parts[i] + "\" of " + parts[0] + " is not key=value");
        named.settings[parts[i].substr(0, equals)] = parts[i].substr(equals + 1);
    }
    return named;
}

int WholeSetting(const std::string& key, const std::string& text, int low, int high)
{
    // Longer text, or text ReadInteger cannot read, becomes -1, which the range check rejects
    // whenever low is 0 or more; nine digits always fit an int.
    const int value = text.size() <= 9 ? ReadInteger<int>(text).value_or(-1) : -1;
    if (value < low || value > high)
        throw std::invalid_argument(key + " must be a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                                    ": \"" + text + "\"");
    return value;
}

} // namespace lodgeview::devserver
