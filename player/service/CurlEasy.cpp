/*
 * Wraps libcurl's process-wide setup, handle creation, header-list growth and the abort hook
 * behind the owning types of the header.
 */
#include "player/service/CurlEasy.h"

namespace lodgeview {
namespace {

int CheckAbort(void* abort, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // A non-zero return makes libcurl end the transfer; a null pointer never aborts it.
    return abort && static_cast<const std::atomic<bool>*>(abort)->load() ? 1 : 0;
}

} // namespace

CurlEasy NewCurlEasy()
{
    // curl_global_init is not thread-safe; the initialisation of a function's static is.
    static const CURLcode globalInit = curl_global_init(CURL_GLOBAL_DEFAULT);
    return CurlEasy(globalInit == CURLE_OK ? curl_easy_init() : nullptr, curl_easy_cleanup);
}

bool AppendHeader(CurlHeaders& headers, const char* line)
{
    curl_slist* next = curl_slist_append(headers.get(), line);
    if (!next)
        return false;
    // curl_slist_append returns the head of the same list (or a new one when it was empty), so
    // ownership is released first: a reset while the old head is held would free nodes that next
    // still contains.
    headers.release();
    headers.reset(next);
    return true;
}

void EndTransferOnAbort(CURL* easy, const std::atomic<bool>* abort)
{
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, CheckAbort);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(abort));
    // Without this, libcurl never calls the progress callback.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
}

} // namespace lodgeview
