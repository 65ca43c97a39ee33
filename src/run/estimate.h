// The expected wall time of COMPUTE of q, before the run: a short run of
// the real program on the machine that will run it, with the thread count
// the run will have, scaled to q by the work of the transform the run
// will take.
//
// A run's time is the work on its elements (makers, packing, scans, the
// plan of FFTW's whole length where there is no split), linear in n, and
// its two transforms of length n.  The calibration run, at a prime of the
// same kind (a split or none) near 10^6 (extended) or 10^5 (binary128)
// times the threads (up to eight), takes about a second and gives both
// parts from its stage times.  The
// transform part is scaled by the cost of one element of the run's own
// transform against the calibration's: for a split n = n1 n2 that is
// t(n1)/n1 + t(n2)/n2, with t the measured time of one short transform
// of each length there (a prime length may go through Rader's
// or Bluestein's algorithm and cost several times its neighbour); for
// FFTW's whole length it is taken as log2 n.
#pragma once

#include "type/status.h"

#include <cstdint>

// *seconds: COMPUTE of q on `threads` threads (RUNSTEPS_THREADS's count,
// set up by startThreads).  `program` is this program's own path (it runs
// itself for the calibration, in a temporary folder under the current one
// that it removes, interrupted or not).
Status estimateSeconds(int64_t q, int threads, const char* program, double* seconds);
