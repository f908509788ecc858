#include "adsync/MVK_XML_EX.h"

#include "adsync/Routines.h"
#include "platform/CodePage.h"

#include <pugixml.hpp>

#include <algorithm>

namespace lodgeview {
namespace {

// The text of node's descendants in document order. A walk, not a recursion: the reply's depth
// is the server's choice, and a stack frame per level would let one page (140,000 levels fit
// in it) exhaust the stack.
std::string TextOf(const pugi::xml_node& node)
{
    std::string text;
    for (pugi::xml_node current = node.first_child(); current;) {
        if (current.type() == pugi::node_pcdata || current.type() == pugi::node_cdata)
            text += current.value();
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

} // namespace

std::string Field(const std::map<std::string, std::string>& fields, const std::string& name)
{
    const auto it = fields.find(name);
    return it == fields.end() ? std::string() : it->second;
}

bool ParseAdList(const std::string& text, AdListData& data)
{
    pugi::xml_document doc;
    bool loaded = false;
    try {
        const std::string utf8 = Cp949ToUtf8(text);
        loaded = doc.load_buffer(utf8.data(), utf8.size(), pugi::parse_default, pugi::encoding_utf8);
    } catch (const CodePageError&) {
    }
    if (!loaded) {
        DebugTrace("failed to loadXML:");
        return false;
    }

    for (const pugi::xpath_node& result : doc.select_nodes("//RESULT")) {
        for (const pugi::xml_node& child : result.node().children()) {
            if (child.type() == pugi::node_element)
                data.resultFields[child.name()] = TextOf(child);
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
                category = TextOf(child);
                if (std::find(data.categoryOrder.begin(), data.categoryOrder.end(), category) == data.categoryOrder.end())
                    data.categoryOrder.push_back(category);
            } else if (name == "OSD_LIST") {
                OsdItem item;
                for (const pugi::xml_node& field : child.children()) {
                    if (field.type() == pugi::node_element)
                        item[field.name()] = TextOf(field);
                }
                items.push_back(std::move(item));
            }
        }
        data.categories[category] = std::move(items);
    }
    return true;
}

} // namespace lodgeview
