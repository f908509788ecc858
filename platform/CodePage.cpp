/*
 * Converts between UTF-8 and CP949 through iconv, and checks or repairs UTF-8 by walking it one
 * well-formed sequence at a time. Convert grows its output buffer whenever iconv runs out of room
 * and throws CodePageError on an unknown conversion or an unconvertible byte. IsValidUtf8 and
 * ValidUtf8 share Utf8SequenceLength, which rejects a bad lead byte, a short or broken tail,
 * overlong forms, surrogates and values past U+10FFFF.
 */
#include "platform/CodePage.h"

#include <cerrno>
#include <iconv.h>

namespace lodgeview {
namespace {

std::string Convert(const std::string& text, const char* to, const char* from)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw CodePageError(std::string("no conversion from ") + from + " to " + to);
    // Starts at twice the input plus 8 bytes; each E2BIG doubles it, and o is rebuilt from the
    // used count because resize may move the data.
    std::string out(text.size() * 2 + 8, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* o = out.data();
    std::size_t outLeft = out.size();
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &o, &outLeft) != static_cast<std::size_t>(-1))
            continue;
        if (errno == E2BIG) {
            const std::size_t used = static_cast<std::size_t>(o - out.data());
            out.resize(out.size() * 2);
            o = out.data() + used;
            outLeft = out.size() - used;
            continue;
        }
        // The offset of the first byte that iconv could not convert or complete, reported in the
        // error.
        const std::size_t at = text.size() - inLeft;
        iconv_close(cd);
        throw CodePageError(std::string("text is not convertible from ") + from + " to " + to + " at byte " + std::to_string(at));
    }
    iconv_close(cd);
    out.resize(static_cast<std::size_t>(o - out.data()));
    return out;
}

// Bytes of the well-formed UTF-8 sequence at text[at], 0 when none starts there.
std::size_t Utf8SequenceLength(const std::string& text, std::size_t at)
{
    const unsigned char c = static_cast<unsigned char>(text[at]);
    std::size_t extra;
    unsigned int cp;
    if (c < 0x80) {
        return 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
        extra = 1;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        extra = 2;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        extra = 3;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // Fewer than extra bytes follow at: the sequence is cut off by the end of text.
    if (text.size() - at <= extra)
        return 0;
    for (std::size_t k = 1; k <= extra; ++k) {
        const unsigned char cc = static_cast<unsigned char>(text[at + k]);
        if ((cc & 0xC0) != 0x80)
            return 0;
        // Example: E2 82 AC builds 0x2, then 0x82, then 0x20AC, which passes the checks below, so
        // the length is 3.
        cp = cp << 6 | (cc & 0x3F);
    }
    // Overlong forms, UTF-16 surrogates and code points past U+10FFFF are not UTF-8.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return extra + 1;
}

} // namespace

std::string Utf8ToCp949(const std::string& utf8) { return Convert(utf8, "CP949", "UTF-8"); }

std::string Cp949ToUtf8(const std::string& cp949) { return Convert(cp949, "UTF-8", "CP949"); }

bool IsValidUtf8(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string ValidUtf8(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            // A bad byte is replaced on its own and the scan resumes at the next byte, so a
            // three-byte sequence cut to two bytes gives two replacements.
            ++i;
        } else {
            out.append(text, i, length);
            i += length;
        }
    }
    return out;
}

} // namespace lodgeview
