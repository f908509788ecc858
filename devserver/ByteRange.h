#pragma once
// Range requests (RFC 9110, section 14) on a body of known size. A Range field with one byte range
// is answered 206 with that range, its end cut to the body's last byte, or 416 when the range
// starts at or beyond the end (a suffix of length 0 included). A field that is not a byte range set,
// or that asks for several ranges, is ignored and the whole body sent (200), as the RFC allows: no
// terminal asks for several ranges, and a multipart reply is not worth its risk here.
#include <cstddef>
#include <string>

namespace lodgeview::devserver {

struct RangeAnswer {
    int status = 200;
    std::size_t first = 0; // of the bytes sent
    std::size_t length = 0;
    std::string contentRange; // the Content-Range value of a 206 or 416, else ""
};

RangeAnswer WholeBody(std::size_t size);
RangeAnswer AnswerRange(const std::string& field, std::size_t size);

} // namespace lodgeview::devserver
