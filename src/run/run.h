// What a run keeps from its set-up to its end: its arguments, the length
// n = (q-1)/2 of its arrays and the divisor list of q-1.  Every stage takes
// it explicitly.
#pragma once

#include "run/steps.h"

#include <cstdint>

struct Run {
    int64_t q, g;
    int precision;
    const char* basename;
    const char* steps;
    int64_t n;
    uint64_t N;
    int64_t* divisors;
    // ALL or COMPUTE: every forward stage runs.
    bool computeAll;

    bool has(const char* keyword) const { return dostep(keyword, steps) != 0; }
};
