/*
 * Performs one GET per call on a fresh easy handle. AppendBody collects the body into a Transfer,
 * and the call gives up on abort, error, a non-2xx status or an oversized body. HttpGet is
 * HttpFetch with the completion flag dropped.
 */
#include "player/service/HttpGet.h"

#include "player/service/CurlEasy.h"

namespace lodgeview {
namespace {

struct Transfer {
    std::string body;
    std::size_t maxBody;
};

std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* context)
{
    auto* transfer = static_cast<Transfer*>(context);
    const std::size_t bytes = size * count;
    // Example: with maxBody at 1,048,576, 1,040,000 bytes already held and a 16,384-byte chunk
    // arriving, the sum passes the limit and the chunk is refused.
    if (transfer->body.size() + bytes > transfer->maxBody)
        return 0; // libcurl ends the transfer with a write error
    transfer->body.append(data, bytes);
    return bytes;
}

std::string TrimBlanksAndControls(const std::string& text)
{
    std::size_t begin = 0, end = text.size();
    // Bytes up to 0x20 (spaces and control characters) are cut from both ends, while bytes from
    // 0x80 up stay, so UTF-8 text is left whole. Example: "\r\n OK \n" becomes "OK".
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20)
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20)
        --end;
    return text.substr(begin, end - begin);
}

} // namespace

std::string HttpGet(const std::string& url, const HttpLimits& limits, const std::atomic<bool>* abort)
{
    return HttpFetch(url, limits, abort).body;
}

HttpOutcome HttpFetch(const std::string& url, const HttpLimits& limits, const std::atomic<bool>* abort)
{
    // An abort that is already set costs no handle or connection.
    if (abort && abort->load())
        return {};
    const CurlEasy curl = NewCurlEasy();
    if (!curl)
        return {};
    CurlHeaders headers = NoCurlHeaders();
    AppendHeader(headers, "Accept: text/html, */*");

    Transfer transfer{{}, limits.maxBody};
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(h, CURLOPT_USERAGENT, "Mozilla/3.0 (compatible; Indy Library)");
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    // An empty proxy string turns proxy use off, environment settings included.
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    // A redirect's 3xx status then fails the 2xx check below.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl's timeouts from relying on signals, as a multi-threaded caller needs.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total.count()));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    // Lets libcurl refuse a body whose announced size is already over the limit, before any of it
    // arrives.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBody));
    EndTransferOnAbort(h, abort);

    if (curl_easy_perform(h) != CURLE_OK)
        return {};
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299)
        return {};
    return {true, TrimBlanksAndControls(transfer.body)};
}

} // namespace lodgeview
