// Accuracy of the transforms: a sequence against its inverse-transformed
// copy in the 2-, 1- and infinity-norms.
#pragma once

#include "precision/profile.h"
#include "storage/runconfig.h"
#include "type/status.h"

#include <cstdint>
#include <cstdio>

struct Norms {
    Real NDIFF_2, NBASE_2, NBASE_2_even, NBASE_2_odd;
    Real NDIFF_1, NBASE_1, NBASE_1_even, NBASE_1_odd;
    Real NDIFF_0, NBASE_0, NBASE_0_even, NBASE_0_odd;
    Real invprec2, invprec1, invprec0;
};

// The norms of basename + suffixA against basename + suffixB, the run's n
// elements each, in compensated sums; with split also those of A's even
// and odd positions.  A failure (an operand that does not map) clears the
// measure.
Status computenormskahan(const RunConfig& run, const char* suffixA, const char* suffixB, Norms* measure, int split);
