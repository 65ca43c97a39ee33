// What a run is asked to compute and where its arrays go: the part of the
// run context that the stages below the driver read.  The driver's Run
// (run/run.h) extends it with what only the driver holds (the divisors,
// the results file); every stage takes this by const reference instead of
// loose q, n, base name and thread parameters.
#pragma once

#include "storage/arraymode.h"

#include <cstdint>

struct RunConfig {
    RunConfig(int64_t q, int64_t g, int precision, const char* basename, const char* steps)
        : q(q), g(g), precision(precision), basename(basename), steps(steps), n((q - 1) / 2)
    {
    }

    // The arguments.
    int64_t q, g;
    int precision;
    const char* basename;
    const char* steps;
    // The length n = (q-1)/2 of every array.
    int64_t n;
    // "odd" or "even" when the run computes that half and nothing else (no
    // other half, inverse or norm): a half of a split run, which may run
    // beside the other half in the same folder.  nullptr otherwise.
    const char* lone = nullptr;
    // The threads that share the run's loops and transforms
    // (RUNSTEPS_THREADS).
    int threads = 1;
    // Where the arrays live (RUNSTEPS_ARRAYS): array files, or memory.
    ArrayMode arrays = ArrayMode::Files;
};
