#pragma once
// OvlSync's HTTP client (libcurl, one handle per request; only the error code outlives a call): the
// ad list page and file downloads with progress. Plain http only; a URL without a scheme is
// taken as http. A URL goes out as a browser would send it: the bytes a URL cannot hold as they
// are (control characters, the blank, bytes past ASCII, " < > ` { }) are percent-encoded, and a
// "%" is taken for an escape already made. No proxy; redirects are followed (at most 5, http only).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

namespace lodgeview {

struct DownloadProgress {
    std::int32_t kind;  // 0: size announcement (value = Content-Length); 1: bytes written so far
    std::int32_t value; // values past 2^31 - 1 are given as 2^31 - 1
};

// Called on the thread that runs DownloadFile; reserved is always 1.
using ProgressCallback = void (*)(void* context, std::int32_t reserved, const DownloadProgress* progress);

// The longest list page GetPage takes (the page buffer of the list request holds the text and
// its terminating NUL); the test list adv_test.xml, which stands in for it, is bounded alike.
inline constexpr std::size_t kMaxListPageBytes = 1024000 - 1;

// Time limits of every request. A transfer slower than stallBytes a second over stall is given
// up, so neither a server that stops sending nor one that drips a byte at a time holds the
// caller (a LAN server sends megabytes a second); GetPage, which blocks the user-interface
// thread before the window exists, also has a limit in all.
//
// A sync's files have deadlines of their own (SyncJob): a file must arrive within fileAllowance
// plus its announced size (FILE_SIZE) at floorRate bytes a second, so a file that keeps coming
// slowly, just above the stall limit, is given up too; and the whole sync ends within syncTotal,
// after which the files not yet fetched fail, so the player starts within minutes however the
// server behaves.
struct HttpNetLimits {
    std::chrono::seconds connect{5};
    std::chrono::seconds stall{15};
    long stallBytes = 1024;
    std::chrono::seconds pageTotal{30};
    std::chrono::seconds fileAllowance{30};
    long long floorRate = 64 * 1024;
    std::chrono::seconds syncTotal{300};
};

using Deadline = std::chrono::steady_clock::time_point;

class CMVK_HTTPNet {
public:
    // abort, when given, ends a transfer under way within about a second of being set.
    explicit CMVK_HTTPNet(ProgressCallback callback = nullptr, void* context = nullptr, const std::atomic<bool>* abort = nullptr,
                          HttpNetLimits limits = {});
    virtual ~CMVK_HTTPNet() = default;
    CMVK_HTTPNet(const CMVK_HTTPNet&) = delete;
    CMVK_HTTPNet& operator=(const CMVK_HTTPNet&) = delete;

    // True only for status 200; text is then the body up to its first NUL byte. A body of
    // 1,024,000 bytes or more is refused. On false text is untouched and the error code too.
    bool GetPage(const std::string& url, std::string& text);

    // True when localPath holds a non-empty file afterwards: fetched now, or already there (an
    // empty file there is deleted and fetched anew; a present one is never fetched again). The
    // reply must be status 200 with a Content-Length above 0. The body goes to a temporary name
    // beside localPath (PartialDownloadName) and is renamed into place once complete, so
    // localPath never holds a truncated download; on any failure the temporary file is deleted.
    // A body shorter than its Content-Length fails (12030), and so does one that goes on past it
    // (12152: a chunked reply may carry more than it announced): no more than the announced
    // length is ever stored. The transfer, asks again included, ends by deadline (12002).
    // A reply of 401 or 407 is asked for again, at most 3 times. False sets the error code
    // (see GetErrorText), except for a bad URL and a Content-Length of 0.
    bool DownloadFile(const std::string& url, const std::string& localPath, Deadline deadline = Deadline::max());

    std::uint32_t ErrorCode() const { return error_; }
    // The sentence for ErrorCode(); "" for a code without one.
    std::string GetErrorText() const;

private:
    std::uint32_t error_ = 0; // never cleared by a later success
    ProgressCallback callback_;
    void* context_;
    const std::atomic<bool>* abort_;
    HttpNetLimits limits_;
};

// The error code of a download that found no room for its file: the disk or the user's quota is
// full, or the file may grow no further (EFBIG).
constexpr std::uint32_t kDiskFullError = 13;

// The error codes: the Windows Internet error numbers 12001 to 12174 (libcurl's failures are
// given the nearest of them) and four system numbers; "" for any other code.
std::string GetErrorText(std::uint32_t code);

// The temporary name DownloadFile writes a download to: ".<name>.part" beside it.
std::string PartialDownloadName(const std::string& localPath);

} // namespace lodgeview
