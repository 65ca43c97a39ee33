// The step driver: one run from the divisor list to the final report.
#pragma once

#include "run/steps.h"
#include "type/status.h"

#include <cstdint>

class Ranks;

// Runs the stages of a run in their fixed order; a failure (refused
// input, a file that cannot be made, read or written) ends the run early.
// *begun tells whether the run got past its input checks (the thread
// count and the divisor list), after which it has a time to report.
// ranks: the processes the run is spread over (run/ranks.h), or nullptr.
Status runComputation(int64_t q, int64_t g, int precision, const char* basename, const char* steps, bool* begun,
                      Ranks* ranks = nullptr);
