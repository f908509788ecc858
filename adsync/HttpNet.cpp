#include "adsync/HttpNet.h"

#include "adsync/DebugTrace.h"
#include "adsync/Folders.h"
#include "adsync/Installation.h"
#include "platform/Text.h"
#include "player/service/CurlEasy.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <climits>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>

namespace lodgeview {
namespace {

// Progress is reported at least every this many bytes.
constexpr long long kChunk = 1024;
// Bytes libcurl hands over at a time, each written with one call: files are written in large
// pieces while progress is still reported every kilobyte.
constexpr long kReceiveBuffer = 64 * 1024;
constexpr int kAuthResends = 3;
constexpr long kMaxRedirects = 5;
constexpr char kPartialSuffix[] = ".part";

constexpr std::uint32_t kHeaderNotFound = 12150;
constexpr std::uint32_t kInvalidResponse = 12152;

// The URL as a browser sends it: controls, the blank, bytes past ASCII and " < > ` { } are
// percent-encoded ("%" stays: the server may have escaped its address itself).
std::string EscapeUrl(const std::string& url)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(url.size());
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F || std::strchr("\"<>`{}", c)) {
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0x0F];
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// The URL as requested: http as given, or a text without a scheme taken as http, escaped
// (EscapeUrl); nothing for another scheme or a text that is no URL.
std::optional<std::string> SplitServerURL(const std::string& text)
{
    const std::string url = EscapeUrl(text);
    const auto isHttpUrl = [](const std::string& candidate) {
        std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parts(curl_url(), curl_url_cleanup);
        char* scheme = nullptr;
        const bool http = parts && curl_url_set(parts.get(), CURLUPART_URL, candidate.c_str(), 0) == CURLUE_OK &&
                          curl_url_get(parts.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK && strcasecmp(scheme, "http") == 0;
        curl_free(scheme);
        return http;
    };
    if (isHttpUrl(url))
        return url;
    if (url.find("://") == std::string::npos && isHttpUrl("http://" + url))
        return "http://" + url;
    return std::nullopt;
}

// The connections the thread's earlier requests kept alive, as the Windows Internet layer keeps
// them across its handles: the next file from the same server needs no new connection. One
// cache per thread, which needs no lock and goes with the thread.
CURLSH* ConnectionCache()
{
    struct Cache {
        CURLSH* share = curl_share_init();
        Cache()
        {
            if (share)
                curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
        }
        ~Cache() { curl_share_cleanup(share); }
    };
    thread_local Cache cache;
    return cache.share;
}

// One GET with the client's limits, the User-Agent and the extra header lines given.
struct Request {
    CurlEasy easy{nullptr, curl_easy_cleanup};
    CurlHeaders headers = NoCurlHeaders();

    bool Open(const std::string& url, const std::string& userAgent, std::initializer_list<const char*> lines,
              const HttpNetLimits& limits, const std::atomic<bool>* abort)
    {
        easy = NewCurlEasy();
        if (!easy)
            return false;
        for (const char* line : lines) {
            if (!AppendHeader(headers, line))
                return false;
        }
        CURL* h = easy.get();
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_SHARE, ConnectionCache());
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http");
        curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http");
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
        curl_easy_setopt(h, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
        curl_easy_setopt(h, CURLOPT_USERAGENT, userAgent.c_str());
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(h, CURLOPT_PROXY, "");
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(limits.connect.count()));
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, limits.stallBytes);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stall.count()));
        EndTransferOnAbort(h, abort);
        return true;
    }

    long Status() const
    {
        long status = 0;
        curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
        return status;
    }
};

std::size_t AppendPage(char* data, std::size_t size, std::size_t count, void* page)
{
    auto* body = static_cast<std::string*>(page);
    const std::size_t bytes = size * count;
    if (body->size() + bytes > kMaxListPageBytes)
        return 0; // libcurl ends the transfer with a write error
    body->append(data, bytes);
    return bytes;
}

// libcurl's failures as the nearest Windows Internet error number.
std::uint32_t InternetErrorOf(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return 12007;
    case CURLE_COULDNT_CONNECT:
        return 12029;
    case CURLE_OPERATION_TIMEDOUT:
        return 12002;
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
        return 12030;
    case CURLE_SEND_ERROR:
        return 12031;
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
        return 12152;
    case CURLE_TOO_MANY_REDIRECTS:
        return 12156;
    case CURLE_ABORTED_BY_CALLBACK:
        return 12017;
    case CURLE_OUT_OF_MEMORY:
        return 12001;
    default:
        return 12004;
    }
}

// A file failure as the file layer's category: 2 not found, 3 bad path, 4 too many open
// files, 5 access denied, 10 hardware I/O, 11 sharing violation, 13 disk full (kDiskFullError),
// 1 other.
std::uint32_t FileErrorOf(int error)
{
    switch (error) {
    case ENOENT:
        return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return 5;
    case EIO:
        return 10;
    case EWOULDBLOCK:
        return 11;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return kDiskFullError;
    default:
        return 1;
    }
}

std::int32_t Clamp32(long long value)
{
    return static_cast<std::int32_t>(std::clamp<long long>(value, 0, std::numeric_limits<std::int32_t>::max()));
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// One attempt of DownloadFile: the reply's head decides whether a body is written (status
// 200 with a Content-Length above 0); the body goes to the temporary file.
struct Download {
    enum class Failure { None, NoLength, ZeroLength, File, Write, PastLength };

    ProgressCallback callback;
    void* context;
    std::string partial;
    long status = 0;
    std::optional<long long> length;
    Failure failure = Failure::None;
    int error = 0; // errno of a file failure
    int fd = -1;   // the temporary file, locked, while the body is written
    long long written = 0;

    Download(ProgressCallback onProgress, void* progressContext, std::string partialPath)
        : callback(onProgress), context(progressContext), partial(std::move(partialPath))
    {}
    ~Download()
    {
        if (fd >= 0)
            ::close(fd);
    }

    void Report(std::int32_t kind, long long value) const
    {
        if (callback) {
            const DownloadProgress progress{kind, Clamp32(value)};
            callback(context, 1, &progress);
        }
    }

    // Other writers are refused: a second sync of the same file fails instead of mixing bytes.
    bool OpenPartial()
    {
        MakeDirectory(GetFolderPart(partial));
        const int file = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (file < 0) {
            error = errno;
            return false;
        }
        if (::flock(file, LOCK_EX | LOCK_NB) != 0 || ::ftruncate(file, 0) != 0) {
            error = errno;
            ::close(file);
            return false;
        }
        fd = file;
        return true;
    }

    std::size_t Head(std::string_view line)
    {
        if (StartsWithIgnoringCase(line, "HTTP/")) {
            const std::size_t blank = line.find(' ');
            status = blank == std::string_view::npos ? 0 : TextToInteger(line.substr(blank));
            length.reset();
        } else if (StartsWithIgnoringCase(line, "Content-Length:")) {
            length = TextToInteger(line.substr(std::strlen("Content-Length:")));
        } else if ((line == "\r\n" || line == "\n") && status == 200) {
            if (!length)
                failure = Failure::NoLength;
            else if (*length <= 0)
                failure = Failure::ZeroLength;
            else {
                Report(0, *length);
                if (!OpenPartial())
                    failure = Failure::File;
            }
            if (failure != Failure::None)
                return 0; // ends the transfer
        }
        return line.size();
    }

    // Bodies of other replies (401, 407, redirects) are read and dropped.
    std::size_t Body(const char* data, std::size_t bytes)
    {
        if (fd < 0)
            return bytes;
        if (static_cast<long long>(bytes) > *length - written) {
            failure = Failure::PastLength;
            return 0;
        }
        for (std::size_t done = 0; done < bytes;) {
            const ssize_t n = ::write(fd, data + done, bytes - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                error = n < 0 ? errno : EIO;
                failure = Failure::Write;
                return 0;
            }
            done += std::size_t(n);
        }
        const long long end = written + static_cast<long long>(bytes);
        while (written < end) {
            written = std::min(written + kChunk, end);
            Report(1, written);
        }
        return bytes;
    }

    // Closes the temporary file; a complete one is renamed to localPath, any other deleted.
    bool Finish(bool complete, const std::string& localPath)
    {
        if (fd < 0)
            return false;
        ::close(fd);
        fd = -1;
        if (complete && ::rename(partial.c_str(), localPath.c_str()) == 0)
            return true;
        if (complete) {
            error = errno;
            failure = Failure::File;
        }
        ::unlink(partial.c_str());
        return false;
    }

    static std::size_t HeadCallback(char* data, std::size_t size, std::size_t count, void* self)
    {
        return static_cast<Download*>(self)->Head(std::string_view(data, size * count));
    }
    static std::size_t BodyCallback(char* data, std::size_t size, std::size_t count, void* self)
    {
        return static_cast<Download*>(self)->Body(data, size * count);
    }
};

} // namespace

CMVK_HTTPNet::CMVK_HTTPNet(ProgressCallback callback, void* context, const std::atomic<bool>* abort, HttpNetLimits limits)
    : callback_(callback), context_(context), abort_(abort), limits_(limits)
{}

bool CMVK_HTTPNet::GetPage(const std::string& url, std::string& text)
{
    const std::optional<std::string> target = SplitServerURL(url);
    Request request;
    // "Accept:" removes libcurl's own Accept header: the page request names no accept types.
    if (!target || !request.Open(*target, "KESTREL APP", {"Content-Type:text/html", "Accept:"}, limits_, abort_))
        return false;
    std::string body;
    CURL* h = request.easy.get();
    curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(limits_.pageTotal.count()));
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxListPageBytes));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, AppendPage);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
    if (curl_easy_perform(h) != CURLE_OK || request.Status() != 200)
        return false;
    text = body.substr(0, body.find('\0'));
    return true;
}

bool CMVK_HTTPNet::DownloadFile(const std::string& url, const std::string& localPath, Deadline deadline)
{
    struct stat present {};
    if (::stat(localPath.c_str(), &present) == 0 && S_ISREG(present.st_mode) && present.st_size == 0)
        ::unlink(localPath.c_str());
    if (::stat(localPath.c_str(), &present) == 0) {
        if (S_ISREG(present.st_mode))
            return true;
        error_ = FileErrorOf(EISDIR);
        return false;
    }
    const std::optional<std::string> target = SplitServerURL(url);
    if (!target)
        return false;

    for (int resends = 0;; ++resends) {
        Request request;
        if (!request.Open(*target, GetAppName(), {}, limits_, abort_)) {
            error_ = InternetErrorOf(CURLE_OUT_OF_MEMORY);
            return false;
        }
        Download download(callback_, context_, PartialDownloadName(localPath));
        CURL* h = request.easy.get();
        if (deadline != Deadline::max()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                error_ = InternetErrorOf(CURLE_OPERATION_TIMEDOUT);
                return false;
            }
            curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(std::min<long long>(left.count(), LONG_MAX)));
        }
        curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, Download::HeadCallback);
        curl_easy_setopt(h, CURLOPT_HEADERDATA, &download);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Download::BodyCallback);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &download);
        curl_easy_setopt(h, CURLOPT_BUFFERSIZE, kReceiveBuffer);
        const CURLcode result = curl_easy_perform(h);
        const long status = request.Status();
        if (download.Finish(result == CURLE_OK && download.failure == Download::Failure::None, localPath))
            return true;

        switch (download.failure) {
        case Download::Failure::NoLength:
            error_ = kHeaderNotFound;
            return false;
        case Download::Failure::ZeroLength:
            return false;
        case Download::Failure::PastLength:
            DebugTrace("%s: more than the announced %lld bytes", target->c_str(), *download.length);
            error_ = kInvalidResponse;
            return false;
        case Download::Failure::File:
        case Download::Failure::Write:
            DebugTrace("%s: %s", download.partial.c_str(), std::strerror(download.error));
            error_ = FileErrorOf(download.error);
            return false;
        case Download::Failure::None:
            break;
        }
        if (result != CURLE_OK) {
            error_ = InternetErrorOf(result);
            return false;
        }
        if ((status == 401 || status == 407) && resends < kAuthResends)
            continue;
        DebugTrace("%s: HTTP status %ld", target->c_str(), status);
        return false;
    }
}

std::string CMVK_HTTPNet::GetErrorText() const { return lodgeview::GetErrorText(error_); }

std::string PartialDownloadName(const std::string& localPath)
{
    const std::size_t slash = localPath.rfind('/');
    const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
    return localPath.substr(0, name) + "." + localPath.substr(name) + kPartialSuffix;
}

} // namespace lodgeview
