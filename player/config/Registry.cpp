/*
 * Keeps registry-style keys and values in profile files. The writable file is $NESTGATE_REGISTRY,
 * or the registry name under an absolute $XDG_CONFIG_HOME or ~/.config; unless $NESTGATE_REGISTRY
 * is set, reads also look under each absolute $XDG_CONFIG_DIRS entry. A key becomes a section
 * named by the key without its trailing backslashes, and a value name becomes a key in that
 * section. Reads and existence checks search every file, but writes and created sections go only
 * to the writable file.
 */
#include "player/config/Registry.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <stdexcept>

#include "platform/Text.h"
#include "player/config/IniFile.h"

namespace lodgeview {
namespace {

namespace fs = std::filesystem;

// Relative: it is joined under each config folder.
constexpr char kRegistryName[] = "Nestgate/registry.ini";

// Registry values are not cut the way profile values of the programs are.
constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Only reached when $XDG_CONFIG_HOME is not absolute; throws when neither source gives a folder.
fs::path HomeFolder()
{
    const std::string home = Environment("HOME");
    if (!home.empty())
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return entry->pw_dir;
    throw std::runtime_error("registry: neither $HOME nor a home folder for this user is known");
}

std::string SectionOf(const std::string& key)
{
    // Trailing backslashes are dropped, so "Soft\App\" and "Soft\App" share a section; a key made
    // only of backslashes maps to an empty section, which AddIniSection and WriteIniText reject
    // with std::invalid_argument.
    const std::size_t end = key.find_last_not_of('\\');
    return end == std::string::npos ? std::string() : key.substr(0, end + 1);
}

// The key exists when any of the files has its section.
bool KeyExists(const std::string& key)
{
    const std::vector<std::string> files = RegistryFiles();
    return std::any_of(files.begin(), files.end(),
                       [section = SectionOf(key)](const std::string& file) { return IniSectionExists(file, section); });
}

void CreateFolderOf(const std::string& file)
{
    const fs::path folder = fs::path(file).parent_path();
    if (!folder.empty())
        fs::create_directories(folder);
}

bool IsInt32(const std::string& text)
{
    return ReadInteger<std::int32_t>(text, IntegerSyntax().WithSign(IntegerSign::MinusOnly)).has_value();
}

} // namespace

std::string RegistryFilePath()
{
    const std::string explicitPath = Environment("NESTGATE_REGISTRY");
    if (!explicitPath.empty())
        return explicitPath;
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the XDG base directory rules require.
    const fs::path xdg = Environment("XDG_CONFIG_HOME");
    const fs::path config = xdg.is_absolute() ? xdg : HomeFolder() / ".config";
    return (config / kRegistryName).string();
}

std::vector<std::string> RegistryFiles()
{
    std::vector<std::string> files{RegistryFilePath()};
    if (!Environment("NESTGATE_REGISTRY").empty())
        return files;
    std::string dirs = Environment("XDG_CONFIG_DIRS");
    if (dirs.empty())
        dirs = "/etc/xdg";
    std::size_t start = 0;
    // Using <= lets a trailing ":" yield one empty entry, which is not absolute and is skipped;
    // "/etc/xdg:/opt/cfg" adds two files after the writable one.
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const fs::path dir = dirs.substr(start, end - start);
        if (dir.is_absolute())
            files.push_back((dir / kRegistryName).string());
        start = end + 1;
    }
    return files;
}

std::optional<RegValue> FindRegValue(const std::string& key, const std::string& name)
{
    const std::string section = SectionOf(key);
    for (const std::string& file : RegistryFiles()) {
        // No value read from a file holds a line break, so the default tells a missing value.
        std::string text = ReadIniText(file, section, name, "\n", kUnlimited);
        // The first file holding the value wins, so the writable file overrides the system
        // folders.
        if (text != "\n")
            return RegValue{std::move(text), file};
    }
    return std::nullopt;
}

std::string ReadRegText(const std::string& key, const std::string& name)
{
    if (std::optional<RegValue> value = FindRegValue(key, name))
        return value->text;
    // A missing value under a missing key still reads as "", but the key's empty section is
    // created in the writable file; create_directories may throw std::filesystem_error.
    if (!KeyExists(key)) {
        const std::string file = RegistryFilePath();
        CreateFolderOf(file);
        AddIniSection(file, SectionOf(key));
    }
    return "";
}

bool WriteRegValue(const std::string& key, const std::string& name, const std::string& value, RegValueKind kind)
{
    if (kind == RegValueKind::Integer && !IsInt32(value))
        throw std::invalid_argument("registry value '" + name + "' is not a 32-bit integer: " + value);
    if (kind == RegValueKind::Boolean && value != "0" && value != "1")
        throw std::invalid_argument("registry value '" + name + "' is not a boolean 0 or 1: " + value);
    // A key found only in a system folder's file still passes, and the value then goes into the
    // writable file.
    if (!KeyExists(key))
        return false;
    const std::string file = RegistryFilePath();
    CreateFolderOf(file);
    WriteIniText(file, SectionOf(key), name, value);
    return true;
}

std::string UpdaterProgram(const std::string& installationPath)
{
    std::error_code ec;
    // The returned path is not checked for an existing program.
    if (installationPath.empty() || !fs::is_directory(installationPath, ec))
        return "";
    return (fs::path(installationPath) / "AutoUpdate" / "RVAU").string();
}

} // namespace lodgeview
