#pragma once
// OvlSync's debug trace: printf-style lines with their source site.

namespace lodgeview {

// One line to the debug output: the format filled printf-style, followed by the site
// "::[<source file>][<line>]". A trailing newline of the format is the line's end.
[[gnu::format(printf, 3, 4)]] void DebugTraceAt(const char* file, int line, const char* format, ...);

} // namespace lodgeview

#define DebugTrace(...) ::lodgeview::DebugTraceAt(__FILE__, __LINE__, __VA_ARGS__)
