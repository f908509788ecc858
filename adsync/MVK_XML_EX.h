#pragma once
// The ad/OSD list reply (IF-ADV-01) read into memory. Texts are UTF-8 here; the reply itself is
// CP949.
#include <map>
#include <string>
#include <vector>

namespace lodgeview {

// The children of one OSD_LIST: element name to text.
using OsdItem = std::map<std::string, std::string>;

struct AdListData {
    // One list per category name, in document order.
    std::map<std::string, std::vector<OsdItem>> categories;
    // The children of every RESULT; a later duplicate name overwrites an earlier one.
    std::map<std::string, std::string> resultFields;
    // Each CATEGORY text once, in order of first appearance.
    std::vector<std::string> categoryOrder;
};

// The text of a field; "" when absent.
std::string Field(const std::map<std::string, std::string>& fields, const std::string& name);

// The number of files a sync of data fetches: the items of the categories in the order.
std::size_t CountFiles(const AdListData& data);

// Reads the reply (CP949 bytes, whatever the document declares) into data, adding to what it
// holds: RESULT children go to the result fields; each ADV_LIST's OSD_LIST items replace the
// list stored under its CATEGORY (the last CATEGORY child names it; without one, the empty
// name, which never enters the order). Elements are found by exact name at any depth; a text is
// the concatenated text of the element and its descendants, kept as sent. A byte that is no
// CP949 character is read as U+FFFD. False, with a trace and nothing added, for a reply that is
// not well-formed XML, and for one whose fields nest in each other so deeply that reading their
// texts (each holds all the text below it) would cost more than a few times the reply's size:
// the reading takes time and memory in proportion to the reply.
bool ParseAdList(const std::string& text, AdListData& data);

} // namespace lodgeview
