// The run lock of a base name.
#pragma once

#include "run/run.h"
#include "type/status.h"

// The run lock: flock on basename + ".lock", taken before any file of the
// run is touched and held (the descriptor stays open) until the process
// ends.  Two runs under one base name would write into each other's
// shared mappings.  The file itself stays: removing it would let a third
// run lock a new file while a second still waits on the old one.
Status takeLock(const Run& run);
