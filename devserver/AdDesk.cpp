/*
 * Serves the ad list and its files from a folder tree that is read anew on each call. Files walks
 * the listable category folders in sorted order and collects every regular file whose whole
 * relative path is listable. For each file it builds a backslash local path, a plain served path
 * and a percent-encoded URL path. Scan adds a version, an FNV-1a digest over every file's served
 * path and bytes printed as eight hex digits. AdList turns the listing into a CP949 XML reply
 * grouped by category, and File serves a file only when its request path matches one that Files
 * lists.
 */
#include "devserver/AdDesk.h"

#include "platform/CodePage.h"
#include "platform/Text.h"
#include "platform/WholeFile.h"
#include "player/service/ServiceWire.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

namespace lodgeview::devserver {
namespace {

namespace fs = std::filesystem;

// Both the served path and the URL path start with this, so File's comparison and NM_URL point at
// the same file.
constexpr char kServedPrefix[] = "/ZUVU_SCS/adv/";

// A name the list can carry: not hidden, no "\" (the folder separator of NM_LOCALPATH),
// UTF-8 that the CP949 reply can hold.
bool Listable(const std::string& name)
{
    // A leading '.' rules out "." and ".." as well as hidden names.
    if (name.empty() || name[0] == '.' || name.find('\\') != std::string::npos || !IsValidUtf8(name))
        return false;
    try {
        // Only whether the conversion throws matters; its result is dropped.
        Utf8ToCp949(name);
        return true;
    } catch (const CodePageError&) {
        return false;
    }
}

// One path segment percent-encoded; the terminals' encoder writes a blank as "+", which a path
// would keep as a plus sign.
std::string EncodeSegment(const std::string& segment)
{
    std::string out;
    // For example "my ad" comes back from UrlEncode as "my+ad" and leaves here as "my%20ad".
    for (const char c : UrlEncode(segment))
        out += c == '+' ? std::string("%20") : std::string(1, c);
    return out;
}

// Ad pictures and clips of the sample folders are small; the bound keeps a wrong file from
// filling the memory.
constexpr std::size_t kMaxAdFileBytes = std::size_t(256) << 20;

// The bytes of an ad file; "" for one that cannot be read whole.
std::string ReadAll(const std::string& path)
{
    // A file over the bound, or one that fails to read, is not Complete and gives "", which both
    // the digest and a served reply then take as its content.
    WholeFile file = ReadWholeFile(path, kMaxAdFileBytes);
    return file.Complete() ? std::move(file.bytes) : std::string();
}

// FNV-1a, 32 bits.
void Digest(std::uint32_t& hash, const std::string& bytes)
{
    // Each byte is XORed in and then multiplied by the FNV prime in 32-bit unsigned arithmetic,
    // which wraps.
    for (const char c : bytes)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    // With this step, path "a" followed by content "bc" no longer hashes the same as path "ab"
    // followed by content "c".
    hash = (hash ^ 0xFFu) * 16777619u; // separates consecutive texts
}

std::string LeadingDelay(const std::string& name)
{
    // Only the first nine characters are read, with the Prefix syntax; a name with no leading
    // number, or with a leading 0, gets 5000.
    const long delay = ReadInteger<long>(std::string_view(name).substr(0, 9), IntegerSyntax().Prefix()).value_or(0);
    return std::to_string(delay > 0 ? delay : 5000);
}

std::string MimeType(const std::string& path)
{
    std::string ext = fs::path(path).extension().string();
    // The extension is compared without case, so "AD.JPG" is image/jpeg.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == ".png")
        return "image/png";
    if (ext == ".jpg" || ext == ".jpeg")
        return "image/jpeg";
    if (ext == ".bmp")
        return "image/bmp";
    if (ext == ".gif")
        return "image/gif";
    // Any other extension, clips included, goes out as application/octet-stream.
    return "application/octet-stream";
}

} // namespace

std::vector<AdFile> AdDesk::Files() const
{
    std::vector<AdFile> listed;
    std::error_code ec;
    std::vector<fs::path> categories;
    // Only directories directly in the folder become categories, so files lying there are not
    // listed; a missing folder sets ec and yields no categories.
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_directory(ec) && Listable(it->path().filename().string()))
            categories.push_back(it->path());
    }
    // Sorting the paths fixes the order of ADV_LIST elements and the order in which the version is
    // digested.
    std::sort(categories.begin(), categories.end());

    for (const fs::path& category : categories) {
        std::vector<AdFile> files;
        // A walk error ends this category's walk early; the files found so far are still listed.
        for (fs::recursive_directory_iterator it(category, ec), end; !ec && it != end; it.increment(ec)) {
            const fs::path relative = it->path().lexically_relative(category);
            // Every segment under the category must be listable, so a file inside a hidden folder
            // is skipped even when its own name passes.
            const bool listable =
                std::all_of(relative.begin(), relative.end(), [](const fs::path& part) { return Listable(part.string()); });
            if (!listable) {
                // Not descending into an unlisted folder skips its whole subtree rather than
                // testing each entry in it.
                if (it->is_directory(ec))
                    it.disable_recursion_pending();
                continue;
            }
            if (!it->is_regular_file(ec))
                continue;
            AdFile file;
            file.category = category.filename().string();
            file.diskPath = it->path().string();
            file.size = it->file_size(ec);
            file.servedPath = kServedPrefix + file.category;
            file.urlPath = kServedPrefix + EncodeSegment(file.category);
            for (const fs::path& part : relative) {
                // For category ADS and file sub/a b.png this gives localPath "sub\a b.png",
                // servedPath ending "/ADS/sub/a b.png" and urlPath ending "/ADS/sub/a%20b.png".
                file.localPath += (file.localPath.empty() ? "" : "\\") + part.string();
                file.servedPath += "/" + part.string();
                file.urlPath += "/" + EncodeSegment(part.string());
            }
            files.push_back(std::move(file));
        }
        // Within a category, files go by local path, which fixes their NO_ORDER.
        std::sort(files.begin(), files.end(), [](const AdFile& a, const AdFile& b) { return a.localPath < b.localPath; });
        for (AdFile& file : files)
            listed.push_back(std::move(file));
    }
    return listed;
}

AdListing AdDesk::Scan() const
{
    AdListing listing;
    listing.files = Files();
    // FNV-1a starts from its 32-bit offset basis.
    std::uint32_t hash = 2166136261u;
    for (const AdFile& file : listing.files) {
        Digest(hash, file.servedPath);
        // Every file is read in full on each Scan, so an edit to any byte changes the version.
        Digest(hash, ReadAll(file.diskPath));
    }
    char version[9];
    // Eight upper-case hex digits with leading zeros, for example 0x1A2B becomes "00001A2B"; the
    // ninth byte holds the terminator.
    std::snprintf(version, sizeof version, "%08X", unsigned(hash));
    listing.version = version;
    return listing;
}

Reply AdDesk::AdList(const Query& query, const std::string& baseUrl) const
{
    Reply reply;
    reply.kind = ReplyKind::XmlCp949;
    reply.contentType = "text/xml; charset=EUC-KR";
    if (QueryValue(query, "CMD") != "IF-ADV-01") {
        reply.text = ResultDocument::Refusal("E100", "unknown command");
        return reply;
    }
    const AdListing listing = Scan();
    ResultDocument doc;
    doc.Add("CODE", "0000").Add("VER", listing.version);
    pugi::xml_node list;
    std::string category;
    int order = 0;
    for (const AdFile& file : listing.files) {
        // A new ADV_LIST opens at the first file and at each change of category; this relies on
        // Files keeping a category's files together.
        if (!list || file.category != category) {
            category = file.category;
            order = 0;
            list = doc.Root().append_child("ADV_LIST");
            list.append_child("CATEGORY").text().set(category.c_str());
        }
        pugi::xml_node item = list.append_child("OSD_LIST");
        const std::string name = fs::path(file.diskPath).filename().string();
        // NO_ORDER restarts at 1 in each category, since order is reset when a new list opens.
        const std::pair<const char*, std::string> fields[] = {
            {"NM_URL", baseUrl + file.urlPath},       {"NM_LOCALPATH", file.localPath}, {"NM_FILENAME", name},
            {"FILE_SIZE", std::to_string(file.size)}, {"DELAY", LeadingDelay(name)},    {"NO_ALPHA", "255"},
            {"NO_ORDER", std::to_string(++order)},
        };
        for (const auto& [key, value] : fields)
            item.append_child(key).text().set(value.c_str());
    }
    // The document is written out in EUC-KR, matching the charset in contentType.
    reply.text = doc.Text("euc-kr");
    return reply;
}

Reply AdDesk::File(const std::string& path) const
{
    // The request path is matched against a fresh listing, so only a listed file's bytes can be
    // returned; any other path gets 404.
    for (const AdFile& file : Files()) {
        if (file.servedPath == path)
            return BytesReply(std::make_shared<const std::string>(ReadAll(file.diskPath)), 0, MimeType(path));
    }
    return TextReply(404, "no such file");
}

} // namespace lodgeview::devserver
