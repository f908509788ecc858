// The exported C face of the connectivity checker. One checker per process, behind a lock so
// that hosts may call from any thread; each export works on a reference of its own, so a check
// under way keeps its checker alive while another thread ends it.
#include "linkwatch/LinkWatch.h"

#include "linkwatch/NetworkAlive.h"

#include <cwchar>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>

#define LINKWATCH_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using lodgeview::CNetworkAlive;

std::mutex g_lock;
std::shared_ptr<CNetworkAlive> g_checker;

std::shared_ptr<CNetworkAlive> Checker()
{
    const std::lock_guard<std::mutex> lock(g_lock);
    return g_checker;
}

// UTF-8 of a wide text; nullopt when it holds a value that is no Unicode scalar value.
std::optional<std::string> ToUtf8(const wchar_t* text)
{
    std::string out;
    for (; *text; ++text) {
        const auto c = static_cast<unsigned long>(*text);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return std::nullopt;
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | c >> 12);
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | c >> 18);
            out += char(0x80 | (c >> 12 & 0x3F));
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace

// No exception leaves an export: a host written in C could not handle one. Memory running out
// is the only one possible; the exports then act as if there were no checker.

LINKWATCH_EXPORT void __InitLinkWatch(void)
{
    const std::lock_guard<std::mutex> lock(g_lock);
    try {
        if (!g_checker)
            g_checker = std::make_shared<CNetworkAlive>();
    } catch (const std::bad_alloc&) {
    }
}

LINKWATCH_EXPORT void __ExitLinkWatch(void)
{
    std::shared_ptr<CNetworkAlive> last; // destroyed once the lock is released
    const std::lock_guard<std::mutex> lock(g_lock);
    last.swap(g_checker);
}

LINKWATCH_EXPORT void __SetCheckURL(wchar_t* url)
{
    const std::unique_ptr<wchar_t[]> owned(url);
    const auto checker = Checker();
    if (!checker || !url)
        return;
    // A text that cannot be a URL is kept as an empty one, which every check refuses.
    try {
        checker->SetURL(ToUtf8(url).value_or(std::string()));
    } catch (const std::bad_alloc&) {
        checker->SetURL(std::string());
    }
}

LINKWATCH_EXPORT unsigned char __GetNetworkAlive(int flags)
{
    const auto checker = Checker();
    try {
        return checker && checker->IsAlive(flags) ? 1 : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

LINKWATCH_EXPORT int __GetNetworkError(void)
{
    const auto checker = Checker();
    return checker ? checker->ErrorCode() : NETERR_NONE;
}

LINKWATCH_EXPORT wchar_t* __GetNetworkErrorMsg(void)
{
    const auto checker = Checker();
    return checker ? LinkWatchAllocString(checker->GetErrorMessage()) : nullptr;
}

LINKWATCH_EXPORT wchar_t* LinkWatchAllocString(const wchar_t* text)
{
    if (!text)
        return nullptr;
    const std::size_t length = std::wcslen(text) + 1;
    wchar_t* copy = new (std::nothrow) wchar_t[length];
    if (copy)
        std::wmemcpy(copy, text, length);
    return copy;
}

LINKWATCH_EXPORT void LinkWatchFreeString(wchar_t* text) { delete[] text; }
