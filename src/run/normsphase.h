// The norms phase: each sequence against its inverse-transformed copy.
#pragma once

#include "run/run.h"
#include "type/status.h"

// At least one norm is selected.
bool anyNormRuns(const Run& run);

// Measures and prints the selected norms, noted for the results file.  A failure when a norm could not
// be measured (its files did not map: all zeros would look like a perfect
// round trip) or is no finite number.
Status normsPhase(Run& run);
