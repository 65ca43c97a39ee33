// The inverse phase: each saved forward transform back to its sequence,
// for the norms that measure the transforms' accuracy.
#pragma once

#include "run/run.h"
#include "type/status.h"

// At least one inverse transform is selected.
bool anyInverseRuns(const Run& run);

// The selected inverse transforms, on work arrays and a plan of their own.
Status inversePhase(const Run& run);
