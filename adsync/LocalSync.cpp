/*
 * Manages the ad folders under the installation folder and writes NGTV.INI's logo sections from a
 * parsed ad list. A sync stages its files, then SwapAdFolders renames the staged set over the live
 * one by way of adv_d, and RestoreLiveSet undoes a swap left half done. WriteLogoSections then
 * lists only the files whose path passes LogoRelativePath and whose size on disk matches the
 * list's FILE_SIZE.
 */
#include "adsync/LocalSync.h"

#include "adsync/DebugTrace.h"
#include "adsync/Installation.h"
#include "platform/FileMoves.h"
#include "platform/Text.h"
#include "player/config/IniFile.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace lodgeview {
namespace {

namespace fs = std::filesystem;

// Empties the folder, then removes it; rmdir fails quietly if anything is still inside.
void RemoveFolder(const std::string& folder)
{
    DeleteFolderTree(folder);
    ::rmdir(folder.c_str());
}

// A failed write is traced and skipped, so one bad section does not stop the others.
void WriteKey(const std::string& ini, const std::string& section, const std::string& key, const std::string& value)
{
    try {
        WriteIniText(ini, section, key, value);
    } catch (const std::exception& e) {
        DebugTrace("[%s] %s not written: %s", section.c_str(), key.c_str(), e.what());
    }
}

} // namespace

std::optional<std::string> LogoRelativePath(const std::string& localPath)
{
    if (localPath.empty() || localPath[0] == '/' || localPath[0] == '\\')
        return std::nullopt;
    std::string relative;
    for (std::size_t start = 0;;) {
        const std::size_t end = localPath.find_first_of("/\\", start);
        // Either separator splits: "a\b/c.png" gives "a/b/c.png", while "a//b" or a trailing "/"
        // gives an empty part and so nothing.
        const std::string part = localPath.substr(start, end == std::string::npos ? end : end - start);
        if (part.empty() || part == "." || part == "..")
            return std::nullopt;
        relative += (relative.empty() ? "" : "/") + part;
        if (end == std::string::npos)
            return relative;
        start = end + 1;
    }
}

void RestoreLiveSet(const std::string& adv)
{
    const std::string old = adv + "_d";
    if (PathExists(old) && !PathExists(adv)) {
        const bool restored = RenameNoReplace(old, adv);
        DebugTrace("%s %s from %s", restored ? "restored" : "cannot restore", adv.c_str(), old.c_str());
    }
}

bool SwapAdFolders(const std::string& adv, const std::string& tmp)
{
    const std::string old = adv + "_d";
    RestoreLiveSet(adv);
    if (PathExists(old))
        RemoveFolder(old);
    // movedAside records whether adv really went to adv_d, so a failed second rename only moves
    // back what was moved.
    const bool movedAside = RenameNoReplace(adv, old);
    if (!RenameNoReplace(tmp, adv)) {
        if (movedAside)
            RenameNoReplace(old, adv);
        return false;
    }
    RemoveFolder(old);
    return true;
}

void DeleteFolderTree(const std::string& folder)
{
    std::error_code ec;
    std::vector<fs::path> entries;
    // All entries are gathered before any is removed, so nothing is removed while the iteration
    // runs; a listing error ends the gathering, and removal errors are ignored.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(it->path());
    for (const fs::path& entry : entries)
        fs::remove_all(entry, ec);
}

bool FileMatchesSize(const std::string& path, const std::string& size)
{
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // fs::status follows symbolic links, so a link to a regular file of the right size also
    // matches.
    if (ec || !fs::is_regular_file(status))
        return false;
    const std::uintmax_t length = fs::file_size(path, ec);
    return !ec && static_cast<long long>(length) == TextToInteger(size);
}

void WriteLogoSections(const std::string& folder, const AdListData& data, bool complete)
{
    const std::string logoDir = folder + "/adv/logo";
    const std::string ini = NgtvIniPath(folder);
    for (const std::string& category : data.categoryOrder) {
        const auto found = data.categories.find(category);
        // A category in the order that has no stored list gets an empty LOGO, which clears any
        // earlier one.
        std::vector<std::pair<long long, const OsdItem*>> items;
        if (found != data.categories.end()) {
            for (const OsdItem& item : found->second)
                items.emplace_back(TextToInteger(Field(item, "NO_ORDER")), &item);
        }
        std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::string value;
        for (const auto& [order, listed] : items) {
            const OsdItem& item = *listed;
            const std::optional<std::string> relative = LogoRelativePath(Field(item, "NM_LOCALPATH"));
            if (!relative)
                continue;
            const std::string path = logoDir + "/" + *relative;
            if (!FileMatchesSize(path, Field(item, "FILE_SIZE")))
                continue;
            const std::string entry = path + ", " + Field(item, "DELAY") + ", " + Field(item, "NO_ALPHA") + ";";
            // With P at DELAY 5 and NO_ALPHA 100, then Q at 3 and 80, value becomes "P, 1, 0; P,
            // 5, 100;Q, 3, 80;".
            value += value.empty() ? path + ", 1, 0; " + entry : entry;
        }
        WriteKey(ini, category, "LOGO", value);
    }
    if (complete)
        WriteKey(ini, "LOGO_VER", "VER", Field(data.resultFields, "VER"));
}

} // namespace lodgeview
