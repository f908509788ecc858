#pragma once
// What every libcurl client of the system shares: the process-wide initialisation, the easy
// handle and header list owned by the scope that uses them, and the abort check of a transfer.
#include <curl/curl.h>

#include <atomic>
#include <memory>

namespace lodgeview {

using CurlEasy = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using CurlHeaders = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

// A new easy handle; empty when libcurl's process-wide initialisation (run once, by the first
// call from any thread) failed or the handle cannot be made.
CurlEasy NewCurlEasy();

// An empty header list, to which AppendHeader adds lines.
inline CurlHeaders NoCurlHeaders() { return CurlHeaders(nullptr, curl_slist_free_all); }
// Adds one header line to the list; false (the list unchanged) when libcurl has no memory.
bool AppendHeader(CurlHeaders& headers, const char* line);

// Has the transfer of easy end with CURLE_ABORTED_BY_CALLBACK within about a second of *abort
// becoming true (libcurl's progress callback); a null abort never ends it.
void EndTransferOnAbort(CURL* easy, const std::atomic<bool>* abort);

} // namespace lodgeview
