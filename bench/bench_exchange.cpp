// The service exchange (record enciphered, GET, reply deciphered and parsed) beside a raw
// libcurl GET of the very same address, against the in-process substitute server on loopback.
// The two alternate call by call and each call is timed on its own, so that the load of a shared
// machine falls on both alike; the counters are the medians of the single calls in
// microseconds and their ratio.
#include "player/service/ServiceExchange.h"

#include "SampleVodServer.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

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

// The play-status report, the record the player sends most often.
const std::string kStatusRecord = PlayRecord({
    {"TP_VIEW", "20"}, {"NO_ROOM", "100"}, {"ID_MOVIE", "M000123456"}, {"ID_SERIESE", "0"},
    {"DT_PLAY_START", "20261211093000"}, {"DT_PLAY_END", "20261211110512"}, {"ST_PLAY", "20"},
    {"TM_POSITION", "5712000"}, {"ID_EQUIP", "1"}, {"ID_MAC", "52:54:00:12:34:5F"}, {"NO_HDD_SERIAL", "1A2B3C4D"},
});

template <class Call>
double MicrosecondsOf(Call call)
{
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> samples)
{
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
}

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
    std::vector<double> exchange, raw;
    for (auto _ : state) {
        const auto exchangeOnce = [&] { benchmark::DoNotOptimize(client.ServiceRequest("IF-SCS-15", kStatusRecord)); };
        const auto rawOnce = [&] { benchmark::DoNotOptimize(RawGet(url)); };
        // Each goes first every other time.
        const bool exchangeFirst = exchange.size() % 2 == 0;
        if (!exchangeFirst)
            raw.push_back(MicrosecondsOf(rawOnce));
        exchange.push_back(MicrosecondsOf(exchangeOnce));
        if (exchangeFirst)
            raw.push_back(MicrosecondsOf(rawOnce));
    }
    state.counters["exchange_us"] = Median(exchange);
    state.counters["curl_us"] = Median(raw);
    state.counters["ratio"] = Median(exchange) / Median(raw);
}
BENCHMARK(PairedExchangeAndRawGet)->Iterations(2000)->Unit(benchmark::kMicrosecond);

} // namespace
