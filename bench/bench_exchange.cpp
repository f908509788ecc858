// The service exchange (record enciphered, GET, reply deciphered and parsed) beside a raw
// libcurl GET of the very same address, against the in-process substitute server on loopback,
// timed side by side (PairedCalls.h).
#include "player/service/ServiceExchange.h"

#include "PairedCalls.h"
#include "SampleVodServer.h"
#include "StatusRecordSample.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <string>

namespace {

using namespace lodgeview;

// Passes every GET on and keeps the last address, so the raw side asks for exactly what the
// exchange asked for.
class RecordingClient final : public HttpClient {
public:
    std::string Get(const std::string& url) override
    {
        lastUrl = url;
        return real_.Get(url);
    }
    std::string lastUrl;

private:
    CurlHttpClient real_;
};

std::size_t Append(char* data, std::size_t size, std::size_t count, void* body)
{
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

// One handle per call, as the exchange's client opens one.
std::string RawGet(const std::string& url)
{
    std::string body;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return body;
}

using lodgeview::bench::kStatusRecord;

void PairedExchangeAndRawGet(benchmark::State& state)
{
    test::SampleVodServer server;
    RecordingClient http;
    const ServiceClient client({"127.0.0.1", server.portSuffix()}, http);
    if (!client.ServiceRequest("IF-SCS-15", kStatusRecord).Succeeded()) {
        state.SkipWithError("the server did not accept the report");
        return;
    }
    const std::string url = http.lastUrl;
    bench::TimePaired(
        state, "exchange_us", [&] { benchmark::DoNotOptimize(client.ServiceRequest("IF-SCS-15", kStatusRecord)); }, "curl_us",
        [&] { benchmark::DoNotOptimize(RawGet(url)); });
}
BENCHMARK(PairedExchangeAndRawGet)->Iterations(2000)->Unit(benchmark::kMicrosecond);

} // namespace
