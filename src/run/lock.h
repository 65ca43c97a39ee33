// The run lock of a base name.
#pragma once

#include "run/run.h"
#include "type/status.h"

// The run lock: flock on basename + ".lock", taken before any file of the
// run is touched and held (the descriptor stays open) until the process
// ends.  Two runs under one base name would write into each other's
// shared mappings.  The file itself stays: removing it would let a third
// run lock a new file while a second still waits on the old one.
// A half of a split run that computes nothing else (run.lone) takes the
// base name's lock shared, and basename + "-odd.lock" or "-even.lock" for
// itself: the two halves may run at once in one folder, each half once,
// and any other run under the base name is refused while either runs.
Status takeLock(const Run& run);
