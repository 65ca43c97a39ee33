// The halves in the memory mode (RUNSTEPS_ARRAYS=memory): each half's
// pair in one array of memory, from its making to its scan, and no array
// file.
#pragma once

#include "records/record.h"
#include "run/halves.h"
#include "run/run.h"
#include "run/workarrays.h"
#include "storage/array.h"
#include "type/status.h"

// The arrays of a run in memory: the pair's one array, which both halves
// use in turn, and (only for an n without a split, whose whole plan is
// out of place) a second that the transform passes through.
struct MemoryArrays : ForwardTransform {
    Array pair, spare;

    ~MemoryArrays() { (void)releaseAll(); }
    Status releaseAll();
};

// The memory mode's arrays and forward transform for the run's halves.
Status makeMemoryArrays(const Run& run, MemoryArrays& arrays);

// One half in memory: both sequences made into the one array, which is
// packed, transformed, corrected and scanned where it lies; the record
// files as in the files mode.
Status computeHalfInMemory(const Run& run, const Half& half, MemoryArrays& arrays, ResultRecord* record);

// In the memory mode no array outlives its run: steps that read a stored
// array (an inverse or a norm, a forward step or a result whose sequence
// or transform an earlier run made) are refused, before any work, with a
// message that names the mode.
Status memoryStepsPossible(const Run& run);
