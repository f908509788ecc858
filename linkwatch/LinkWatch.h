#pragma once
/* LinkWatch: tells a host program whether this machine has a network connection and whether
 * it can reach a given server. Every answer is computed when the host asks, on the host's
 * thread; the library keeps one checker with the code of the last failed check.
 *
 * Lifecycle: __InitLinkWatch creates the checker (error code 0, empty check URL; a second
 * call changes nothing), __ExitLinkWatch destroys it. Without a checker every query gives
 * its default (0, 0, NULL) and __SetCheckURL only releases its argument.
 *
 * Threads: every export may be called from any thread at any time, __InitLinkWatch and
 * __ExitLinkWatch included. A check that runs while another thread ends the checker finishes
 * on the checker it started with; its result no longer shows in __GetNetworkError.
 *
 * Time: __GetNetworkAlive with NETCHECK_URL returns within LINKWATCH_TIME_LIMIT_MS, name
 * resolution and connection attempts together; a server that does not answer by then counts
 * as unreachable. A name lookup still running at that point finishes in the background, so
 * the library stays in memory once loaded (dlclose does not unload it).
 *
 * Strings: wide strings (wchar_t, UTF-32 on Linux) cross the boundary only as blocks made by
 * LinkWatchAllocString and released by LinkWatchFreeString, never by malloc/free or new/delete.
 *
 * Example (linkwatch/example_host.c is a complete host that loads the library with dlopen):
 *
 *     __InitLinkWatch();
 *     __SetCheckURL(LinkWatchAllocString(L"http://192.168.0.10:8080/"));  // handed over
 *     if (!__GetNetworkAlive(NETCHECK_LAN | NETCHECK_URL)) {
 *         wchar_t* text = __GetNetworkErrorMsg();
 *         printf("%d %ls\n", __GetNetworkError(), text);
 *         LinkWatchFreeString(text);
 *     }
 *     __ExitLinkWatch();
 */
#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Check flags; only the low 8 bits of the flags argument count. */
#define NETCHECK_LAN 1 /* an interface is up, has its carrier and an address outside loopback */
#define NETCHECK_URL 2 /* a TCP connection to the check URL's host and port can be opened */

/* Error codes. */
#define NETERR_NONE 0
#define NETERR_LAN (-1)      /* "Network card 또는 Lan선의 연결이 끊어졌습니다." */
#define NETERR_INTERNET (-2) /* "인터넷 연결이 끊어졌습니다." */

/* Upper bound of one reachability check, in milliseconds. */
#define LINKWATCH_TIME_LIMIT_MS 5000

void __InitLinkWatch(void);
void __ExitLinkWatch(void);

/* Takes over url (made by LinkWatchAllocString; NULL allowed) and releases it in every case:
 * the caller must not use it afterwards. With a checker its text becomes the check URL:
 * "[scheme://][user@]host[:port][/path...]", where host is a name, an IPv4 address or an
 * IPv6 address in brackets and port defaults to 443 for https, else 80. */
void __SetCheckURL(wchar_t* url);

/* 1 when every check named in flags passes, 0 when one fails (its code is stored) or there is
 * no checker. NETCHECK_LAN is checked first; flags without either bit give 1 at once. An empty
 * or malformed check URL, a host that does not resolve and a server that refuses or does not
 * answer within the time limit all fail NETCHECK_URL. A passing check leaves the stored code
 * of an earlier failure in place. */
unsigned char __GetNetworkAlive(int flags);

/* The code of the last failed check (NETERR_*); 0 without a checker or before any failure. */
int __GetNetworkError(void);

/* A new string with the text of the current error code ("정상입니다." for 0), or NULL without
 * a checker. The caller owns it and releases it with LinkWatchFreeString. */
wchar_t* __GetNetworkErrorMsg(void);

/* A copy of the zero-terminated text, which the receiver releases with LinkWatchFreeString;
 * NULL for NULL or when memory is short. */
wchar_t* LinkWatchAllocString(const wchar_t* text);
/* Releases a string made by LinkWatchAllocString or __GetNetworkErrorMsg; NULL is ignored. */
void LinkWatchFreeString(wchar_t* text);

#ifdef __cplusplus
}
#endif
