// The run context: what a run is given and what it holds from its set-up
// to its end.  The driver makes one and hands it to every stage; nothing
// of a run lives in process-wide state.
#pragma once

#include "output/json.h"
#include "records/record.h"
#include "storage/arraymode.h"
#include "run/steps.h"

#include <cstdint>

class Ranks;

struct Run {
    Run(int64_t q, int64_t g, int precision, const char* basename, const char* steps)
        : q(q), g(g), precision(precision), basename(basename), steps(steps), n((q - 1) / 2)
    {
    }

    // The arguments.
    int64_t q, g;
    int precision;
    const char* basename;
    const char* steps;
    // The length n = (q-1)/2 of every array, and the N divisors of q - 1.
    int64_t n;
    uint64_t N = 0;
    int64_t* divisors = nullptr;
    // ALL or COMPUTE: every forward stage runs.
    bool computeAll = false;
    // "odd" or "even" when the run computes that half and nothing else (no
    // other half, inverse or norm): a half of a split run, which may run
    // beside the other half in the same folder.  nullptr otherwise.
    const char* lone = nullptr;
    // The threads that share the run's loops and transforms
    // (RUNSTEPS_THREADS).
    int threads = 1;
    // Where the arrays live (RUNSTEPS_ARRAYS): array files, or memory.
    ArrayMode arrays = ArrayMode::Files;
    // The processes the run is spread over (the MPI programs), or nullptr
    // for a run of one process.
    Ranks* ranks = nullptr;
    // What the run has shown, for its results file.
    ResultsFile results;

    bool has(const char* keyword) const { return dostep(keyword, steps) != 0; }
    // What the run's records are tied to.
    RecordOwner owner() const { return {q, g, precision, N, divisors}; }
};
