#pragma once
// Trace lines with their site: the message followed by the trace site, as
// "<message>::[<source file name>][<line>]", written through the programs' debug output.
#include <string_view>

namespace lodgeview {

// The site defaults to the caller's. A long message is cut as Trace cuts a line, before the site.
void TraceWithSite(std::string_view message, const char* file = __builtin_FILE(), int line = __builtin_LINE());

} // namespace lodgeview
