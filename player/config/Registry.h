// The stand-in for the Windows registry (HKEY_CURRENT_USER): profile files with a section per key
// path, named as the path without its trailing backslash ("Software\Nestgate\" is
// [Software\Nestgate]), and a name=value line per value. Key and value names ignore ASCII case.
//
// As XDG configuration does, the user's file comes first and system-wide files (which an
// installation writes, e.g. its Path) stand behind it, value by value: a value the user's file
// holds, even an empty one, hides the system-wide ones. Every write goes to the user's file.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lodgeview {

// The installation's key: Path (the installation folder) and NM_SITE (the site's name).
inline constexpr char kNestgateKey[] = "Software\\Nestgate\\";

// The updater that the server finder starts and the self-check looks for: AutoUpdate/RVAU under
// the installation folder that the key's Path names; "" when Path is empty or names no folder.
std::string UpdaterProgram(const std::string& installationPath);

// The user's file, which every write goes to: $NESTGATE_REGISTRY when set and non-empty, else
// $XDG_CONFIG_HOME/Nestgate/registry.ini with XDG_CONFIG_HOME defaulting to $HOME/.config.
std::string RegistryFilePath();

// The files read, in order: the user's file, then Nestgate/registry.ini in each absolute folder
// of $XDG_CONFIG_DIRS (default /etc/xdg). $NESTGATE_REGISTRY, when set, is the only file (tests,
// several installations on one machine).
std::vector<std::string> RegistryFiles();

// A value and the file it was read from.
struct RegValue {
    std::string text;
    std::string file;
};

// Opens the key without create: the value from the first file that holds it, nullopt when none
// does. Writes nothing.
std::optional<RegValue> FindRegValue(const std::string& key, const std::string& name);

// Opens the key with create (when no file has it, an empty section is added to the user's file,
// created with its folder when missing) and returns the value, "" when missing. Throws
// std::invalid_argument for a key path that is blank or holds "]", CR or LF, and
// std::runtime_error when the key cannot be created.
std::string ReadRegText(const std::string& key, const std::string& name);

enum class RegValueKind { String = 0, Integer = 1, Boolean = 2, DateTime = 3, Float = 4, Currency = 5 };

// Opens the key without create: returns false and writes nothing when no file has the key.
// Writes the value's text into the user's file (created with its folder when missing); Integer
// must be a 32-bit decimal integer and Boolean "0" or "1", else std::invalid_argument. Throws
// IniError when the file cannot be rewritten.
bool WriteRegValue(const std::string& key, const std::string& name, const std::string& value,
                   RegValueKind kind = RegValueKind::String);

} // namespace lodgeview
