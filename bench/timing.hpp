#pragma once
// What the C++ benchmark programs share: the wall time of one run of a side, and the report line of one
// comparison. Ratios are throughput, ours over the reference (reference time / our time): higher is better.
#include <chrono>
#include <cstdio>
#include <utility>

namespace velmo::bench {

template <class Work>
double seconds_of(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    std::forward<Work>(work)();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline void report(const char* name, double seconds, const char* reference, double reference_seconds) {
    std::printf("%-44s %9.1f ms   %-28s %9.1f ms   ratio %5.2f\n", name, seconds * 1e3, reference,
                reference_seconds * 1e3, reference_seconds / seconds);
}

}  // namespace velmo::bench
