/*
 * Reads the server's title catalogue from XML and checks it strictly. The root must be catalogue
 * with only site and connect-count, every child element must be a title, and any unknown attribute
 * or element throws CatalogueError. Each title needs id, name and clip, ids must be unique, clip
 * and ad must be plain file names, and texts for the play command must not hold "|". FromFile
 * reads a size-bounded file and puts its path before any error; Default parses the built-in sample
 * through the same checks.
 */
#include "devserver/Catalogue.h"

#include "platform/Text.h"
#include "platform/WholeFile.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <set>

namespace lodgeview::devserver {
namespace {

// Default runs this through FromXml, so it must keep passing every check a file must pass.
constexpr char kDefaultXml[] = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<catalogue site="한빛모텔" connect-count="3">
  <title id="M1001" name="봄날의 기차" clip="movie.ts" ad="ad.ts" rating="G"/>
  <title id="M1002" name="한강의 밤" clip="movie.ts" rating="15"/>
  <title id="M2001" name="달빛 추적자" clip="movie.ts" ad="ad.ts" ppv="Y" price="3000" rating="15"/>
  <title id="M2002" name="무료 시사회" clip="movie.ts" ppv="Y" price="0" rating="12"/>
  <title id="X3001" name="붉은 방" clip="movie.ts" ppv="Y" price="5000" rating="X"/>
  <title id="Y3002" name="자정의 손님" clip="movie.ts" ad="ad.ts" rating="Y"/>
  <title id="P4001" name="달빛 추적자 (예고편)" clip="preview.ts" rating="G" preview="Y" preview-ms="30000"/>
  <title id="F5001" name="특별 상영" clip="preview.ts" rating="G" preview="F"/>
</catalogue>
)xml";

// A catalogue holds a few dozen titles; a file far larger is no catalogue.
constexpr std::size_t kMaxCatalogueBytes = std::size_t(4) << 20;

bool OnlyOf(const std::string& text, const char* extra)
{
    return std::all_of(text.begin(), text.end(), [extra](char c) {
        // Only ASCII letters and digits pass, plus the characters of extra; '\0' is excluded
        // because strchr would find the terminator for it.
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c != '\0' && std::strchr(extra, c));
    });
}

long Number(const std::string& text, const std::string& what)
{
    // At most nine characters keeps the value within a 32-bit long; "1234567890" is refused even
    // though it is a whole number.
    const std::optional<long> number = text.size() <= 9 ? ReadInteger<long>(text) : std::nullopt;
    if (!number)
        throw CatalogueError(what + " is not a whole number: \"" + text + "\"");
    return *number;
}

// Clip names are plain file names of the media folder.
void CheckClipName(const std::string& name, const std::string& what)
{
    // A leading '.' refuses hidden names and "..", and the allowed characters leave out '/', so a
    // clip name cannot reach another folder.
    if (name.empty() || name[0] == '.' || !OnlyOf(name, "._-"))
        throw CatalogueError(what + " is not a plain file name: \"" + name + "\"");
}

// Texts of the play command must not hold its field separator.
void CheckCommandText(const std::string& text, const std::string& what)
{
    if (text.find('|') != std::string::npos)
        throw CatalogueError(what + " must not contain \"|\": \"" + text + "\"");
}

Title ReadTitle(const pugi::xml_node& node)
{
    Title title;
    bool hasId = false, hasName = false, hasClip = false;
    // The first unknown attribute throws at once, so a title with one misspelt attribute is
    // refused whole.
    for (const pugi::xml_attribute& a : node.attributes()) {
        const std::string name = a.name(), value = a.value();
        if (name == "id") {
            title.id = value, hasId = true;
        } else if (name == "name") {
            title.name = value, hasName = true;
        } else if (name == "clip") {
            title.clip = value, hasClip = true;
        } else if (name == "ad") {
            title.ad = value;
        } else if (name == "ppv") {
            title.ppv = value;
        } else if (name == "price") {
            // price is checked as it is read, while preview-ms is kept as text and checked only
            // after the loop.
            title.price = Number(value, "price");
        } else if (name == "rating") {
            title.rating = value;
        } else if (name == "preview") {
            title.preview = value;
        } else if (name == "preview-ms") {
            title.previewMs = value;
        } else {
            throw CatalogueError("unknown attribute \"" + name + "\" of a title");
        }
    }
    if (!hasId || !hasName || !hasClip)
        throw CatalogueError("a title lacks one of the attributes id, name and clip");
    const std::string what = "title " + title.id + ": ";
    // An id that is present but empty passes the lacking-attribute check and is refused here.
    if (title.id.empty() || title.id.size() > 32 || !OnlyOf(title.id, "-_"))
        throw CatalogueError("title id must be 1 to 32 letters, digits, \"-\" or \"_\": \"" + title.id + "\"");
    if (title.name.empty())
        throw CatalogueError(what + "empty name");
    CheckClipName(title.clip, what + "clip");
    if (!title.ad.empty())
        CheckClipName(title.ad, what + "ad");
    // rating and preview may be empty, but neither may hold "|".
    CheckCommandText(title.rating, what + "rating");
    CheckCommandText(title.preview, what + "preview");
    if (!title.previewMs.empty())
        Number(title.previewMs, what + "preview-ms");
    return title;
}

} // namespace

const Title* Catalogue::Find(const std::string& id) const
{
    const auto it = std::find_if(titles.begin(), titles.end(), [&](const Title& t) { return t.id == id; });
    return it == titles.end() ? nullptr : &*it;
}

std::vector<std::string> Catalogue::Clips() const
{
    std::vector<std::string> clips;
    for (const Title& t : titles) {
        // Both a title's clip and its ad are gathered, each name once, in order of first
        // appearance, and empty ads are skipped; the built-in sample gives movie.ts, ad.ts and
        // preview.ts.
        for (const std::string* clip : {&t.clip, &t.ad}) {
            if (!clip->empty() && std::find(clips.begin(), clips.end(), *clip) == clips.end())
                clips.push_back(*clip);
        }
    }
    return clips;
}

Catalogue Catalogue::FromXml(const std::string& xml)
{
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed)
        throw CatalogueError(std::string("not well-formed XML: ") + parsed.description() + " at offset " +
                             std::to_string(parsed.offset));
    const pugi::xml_node root = doc.document_element();
    // A document without a root element also fails here, since its name is empty.
    if (std::string(root.name()) != "catalogue")
        throw CatalogueError("the root element must be \"catalogue\"");

    Catalogue catalogue;
    for (const pugi::xml_attribute& a : root.attributes()) {
        const std::string name = a.name();
        if (name == "site")
            catalogue.site = a.value();
        else if (name == "connect-count")
            catalogue.connectCount = Number(a.value(), "connect-count");
        else
            throw CatalogueError("unknown attribute \"" + name + "\" of the catalogue");
    }
    std::set<std::string> ids;
    for (const pugi::xml_node& node : root.children()) {
        // Comments, text and other nodes that are not elements are passed over.
        if (node.type() != pugi::node_element)
            continue;
        if (std::string(node.name()) != "title")
            throw CatalogueError("unknown element \"" + std::string(node.name()) + "\" in the catalogue");
        Title title = ReadTitle(node);
        // The duplicate check runs after the title passed its own checks, so the first error in
        // document order is the one reported.
        if (!ids.insert(title.id).second)
            throw CatalogueError("duplicate title id " + title.id);
        catalogue.titles.push_back(std::move(title));
    }
    return catalogue;
}

Catalogue Catalogue::FromFile(const std::string& path)
{
    const WholeFile file = ReadWholeFile(path, kMaxCatalogueBytes);
    if (!file.Complete())
        throw CatalogueError("cannot read the catalogue " + path);
    try {
        return FromXml(file.bytes);
    } catch (const CatalogueError& e) {
        // The message gets the path in front, for example "<path>: duplicate title id M1001".
        throw CatalogueError(path + ": " + e.what());
    }
}

Catalogue Catalogue::Default() { return FromXml(kDefaultXml); }

// Returns the built-in text itself, unparsed.
const char* DefaultCatalogueXml() { return kDefaultXml; }

} // namespace lodgeview::devserver
