#pragma once
// Two calls timed side by side in one Google Benchmark: they alternate call by call, each goes
// first every other time and each call is timed on its own, so that the load of a shared machine
// falls on both alike. The counters are the medians of the single calls in microseconds, under
// the two names given, and their ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace lodgeview::bench {

template <class Call>
double MicrosecondsOf(Call&& call)
{
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> samples)
{
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
}

template <class Ours, class Reference>
void TimePaired(benchmark::State& state, const std::string& oursName, Ours&& ours, const std::string& referenceName,
                Reference&& reference)
{
    std::vector<double> oursUs, referenceUs;
    for (auto _ : state) {
        const bool oursFirst = oursUs.size() % 2 == 0;
        if (!oursFirst)
            referenceUs.push_back(MicrosecondsOf(reference));
        oursUs.push_back(MicrosecondsOf(ours));
        if (oursFirst)
            referenceUs.push_back(MicrosecondsOf(reference));
    }
    state.counters[oursName] = Median(oursUs);
    state.counters[referenceName] = Median(referenceUs);
    state.counters["ratio"] = Median(oursUs) / Median(referenceUs);
}

} // namespace lodgeview::bench
