/* The clock the C programs of the benchmarks time themselves with: monotonic, in nanoseconds. */
#pragma once
#include <time.h>

static inline double monotonic_ns(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e9 + (double)t.tv_nsec;
}
