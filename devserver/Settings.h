#pragma once
// The "name[,key=value...]" form the command line's switches share (--fault, --autoplay), and
// the range-checked whole numbers of their settings.
#include <map>
#include <string>

namespace lodgeview::devserver {

struct NamedSettings {
    std::string name;
    std::map<std::string, std::string> settings;
};

// Throws std::invalid_argument for a setting that is not key=value.
NamedSettings ParseNamedSettings(const std::string& text);

// Throws std::invalid_argument naming key unless text is a whole number from low to high.
int WholeSetting(const std::string& key, const std::string& text, int low, int high);

} // namespace lodgeview::devserver
