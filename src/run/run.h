// The run context: what a run is given and what it holds from its set-up
// to its end.  The driver makes one and hands it to every stage; nothing
// of a run lives in process-wide state.  The stages below the driver see
// its configuration part alone (storage/runconfig.h).
#pragma once

#include "output/json.h"
#include "records/record.h"
#include "storage/runconfig.h"
#include "run/steps.h"

#include <cstdint>

struct Run : RunConfig {
    using RunConfig::RunConfig;

    // The N divisors of q - 1.
    uint64_t N = 0;
    int64_t* divisors = nullptr;
    // ALL or COMPUTE: every forward stage runs.
    bool computeAll = false;
    // What the run has shown, for its results file.
    ResultsFile results;

    bool has(const char* keyword) const { return dostep(keyword, steps) != 0; }
    // What the run's records are tied to.
    RecordOwner owner() const { return {q, g, precision, N, divisors}; }
};
