#pragma once
// Test fixture: the clips generated at build time (LODGEVIEW_MEDIA_CLIPS), served over HTTP on
// 127.0.0.1 from a free port.
#include "LoopbackHttpServer.h"

#include <string>

namespace lodgeview::test {

class ClipServer {
public:
    ClipServer() { server_.server().set_mount_point("/", LODGEVIEW_MEDIA_CLIPS); }
    std::string Url(const std::string& clip) const { return "http://127.0.0.1" + server_.portSuffix() + "/" + clip; }

private:
    LoopbackHttpServer server_;
};

} // namespace lodgeview::test
