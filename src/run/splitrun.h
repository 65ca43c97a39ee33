// A split run: one run computes one half, a later run under the same base
// name the other, and the report comes once both record files exist.
#pragma once

#include "run/halves.h"
#include "run/run.h"

// This run does not compute the half but the other one, and the half has
// no record yet: the run is the first of a split run, and its report waits
// for this half.
bool waitsFor(const Run& run, const Half& half);

// The end of the first half of a split run, which succeeded: it says that
// the report waits for the other half, and removes its two work files,
// which hold nothing a later run takes up.
void splitHalfDone(const Run& run, const Half& waitingFor);
