#pragma once
// The programs' debug output: one line per trace on standard error, prefixed with the
// program's name. No program writes a log file.
//
// A line costs at most kTraceLineLimit characters of its text, whatever it is given: a longer
// one is cut there and marked with the number of characters left out, so that text from the
// network or a page can neither flood the output nor stall the caller writing it.
#include <cstddef>
#include <string_view>

namespace lodgeview {

inline constexpr std::size_t kTraceLineLimit = 4096;

// tail (the trace site, say) follows the text unshortened and should be short.
void Trace(std::string_view line, std::string_view tail = {});

} // namespace lodgeview
