#include "platform/SiteTrace.h"

#include "platform/Trace.h"

#include <cstring>
#include <string>

namespace lodgeview {

void TraceWithSite(std::string_view message, const char* file, int line)
{
    const char* slash = std::strrchr(file, '/');
    // The message may be cut; the site never is.
    Trace(message, std::string("::[") + (slash ? slash + 1 : file) + "][" + std::to_string(line) + "]");
}

} // namespace lodgeview
