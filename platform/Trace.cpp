#include "platform/Trace.h"

#include <cstdio>
#include <errno.h>
#include <string>

namespace lodgeview {

void Trace(std::string_view line, std::string_view tail)
{
    std::string marker;
    if (line.size() > kTraceLineLimit) {
        marker = "...[" + std::to_string(line.size() - kTraceLineLimit) + " characters left out]";
        line = line.substr(0, kTraceLineLimit);
    }
    // One call per line: lines of concurrent threads do not interleave.
    std::fprintf(stderr, "%s: %.*s%s%.*s\n", program_invocation_short_name, static_cast<int>(line.size()), line.data(),
                 marker.c_str(), static_cast<int>(tail.size()), tail.data());
}

} // namespace lodgeview
