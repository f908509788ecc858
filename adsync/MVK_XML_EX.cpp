#include "adsync/MVK_XML_EX.h"

#include "adsync/DebugTrace.h"
#include "platform/CodePage.h"

#include <iconv.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>
#include <optional>

namespace lodgeview {
namespace {

// U+FFFD, in UTF-8.
constexpr char kReplacement[] = "\xEF\xBF\xBD";

// The reply as UTF-8, read leniently: a byte that starts no CP949 character becomes U+FFFD and
// the reading goes on with the next byte, so one stray byte in a name costs that character, not
// the list.
std::string ReadCp949(const std::string& text)
{
    const iconv_t cd = iconv_open("UTF-8", "CP949");
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw CodePageError("no conversion from CP949 to UTF-8");
    std::string utf8;
    utf8.reserve(text.size() + text.size() / 2);
    char buffer[4096];
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    while (inLeft > 0) {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        const bool stopped = iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1);
        const int error = errno;
        utf8.append(buffer, static_cast<std::size_t>(out - buffer));
        if (stopped && error != E2BIG) {
            // EILSEQ (no character) or EINVAL (a character cut off at the end).
            utf8 += kReplacement;
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    return utf8;
}

// What reading the texts may cost: every node walked and every byte copied spends one unit. A
// list's fields hold plain texts, read about once each; a field's text is that of everything
// below it, though, so fields nested in fields (an OSD_LIST inside an OSD_LIST's field, level
// after level) repeat their texts and would cost the square of the reply's size in time and
// memory. Such a reply is refused once the work passes a few times its size.
class TextBudget {
public:
    explicit TextBudget(std::size_t replySize) : left_(8 * static_cast<long long>(replySize) + 64 * 1024) {}
    bool Spend(std::size_t units)
    {
        left_ -= static_cast<long long>(units);
        return left_ >= 0;
    }

private:
    long long left_;
};

// The text of node's descendants in document order; nothing once the budget is spent. A walk,
// not a recursion: the reply's depth is the server's choice, and a stack frame per level would
// let one page (140,000 levels fit in it) exhaust the stack.
std::optional<std::string> TextOf(const pugi::xml_node& node, TextBudget& budget)
{
    std::string text;
    for (pugi::xml_node current = node.first_child(); current;) {
        if (current.type() == pugi::node_pcdata || current.type() == pugi::node_cdata) {
            const std::string_view value = current.value();
            if (!budget.Spend(value.size()))
                return std::nullopt;
            text += value;
        }
        if (!budget.Spend(1))
            return std::nullopt;
        if (current.type() == pugi::node_element && current.first_child()) {
            current = current.first_child();
            continue;
        }
        while (current != node && !current.next_sibling())
            current = current.parent();
        current = current == node ? pugi::xml_node() : current.next_sibling();
    }
    return text;
}

// Reads the document into data; false when the budget runs out.
bool ReadDocument(const pugi::xml_document& doc, AdListData& data, TextBudget& budget)
{
    for (const pugi::xpath_node& result : doc.select_nodes("//RESULT")) {
        for (const pugi::xml_node& child : result.node().children()) {
            if (child.type() != pugi::node_element)
                continue;
            std::optional<std::string> text = TextOf(child, budget);
            if (!text)
                return false;
            data.resultFields[child.name()] = std::move(*text);
        }
    }
    for (const pugi::xpath_node& list : doc.select_nodes("//ADV_LIST")) {
        std::string category;
        std::vector<OsdItem> items;
        for (const pugi::xml_node& child : list.node().children()) {
            if (child.type() != pugi::node_element)
                continue;
            const std::string name = child.name();
            if (name == "CATEGORY") {
                std::optional<std::string> text = TextOf(child, budget);
                if (!text)
                    return false;
                category = std::move(*text);
                if (std::find(data.categoryOrder.begin(), data.categoryOrder.end(), category) == data.categoryOrder.end())
                    data.categoryOrder.push_back(category);
            } else if (name == "OSD_LIST") {
                OsdItem item;
                for (const pugi::xml_node& field : child.children()) {
                    if (field.type() != pugi::node_element)
                        continue;
                    std::optional<std::string> text = TextOf(field, budget);
                    if (!text)
                        return false;
                    item[field.name()] = std::move(*text);
                }
                items.push_back(std::move(item));
            }
        }
        data.categories[category] = std::move(items);
    }
    return true;
}

} // namespace

std::string Field(const std::map<std::string, std::string>& fields, const std::string& name)
{
    const auto it = fields.find(name);
    return it == fields.end() ? std::string() : it->second;
}

std::size_t CountFiles(const AdListData& data)
{
    std::size_t files = 0;
    for (const std::string& category : data.categoryOrder) {
        const auto found = data.categories.find(category);
        files += found == data.categories.end() ? 0 : found->second.size();
    }
    return files;
}

bool ParseAdList(const std::string& text, AdListData& data)
{
    pugi::xml_document doc;
    bool loaded = false;
    try {
        const std::string utf8 = ReadCp949(text);
        loaded = doc.load_buffer(utf8.data(), utf8.size(), pugi::parse_default, pugi::encoding_utf8);
    } catch (const CodePageError&) {
    }
    if (!loaded) {
        DebugTrace("failed to loadXML:");
        return false;
    }
    // Read into a list of its own first, so that a refused reply adds nothing.
    AdListData read;
    TextBudget budget(text.size());
    if (!ReadDocument(doc, read, budget)) {
        DebugTrace("reply refused: its fields nest in each other, their texts repeated more than %zu bytes allow", text.size());
        return false;
    }
    for (auto& [name, value] : read.resultFields)
        data.resultFields[name] = std::move(value);
    for (auto& [name, items] : read.categories)
        data.categories[name] = std::move(items);
    for (std::string& name : read.categoryOrder) {
        if (std::find(data.categoryOrder.begin(), data.categoryOrder.end(), name) == data.categoryOrder.end())
            data.categoryOrder.push_back(std::move(name));
    }
    return true;
}

} // namespace lodgeview
