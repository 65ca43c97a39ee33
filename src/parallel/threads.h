// The thread count of a run and the loops that share one prime's work.
//
// RUNSTEPS_THREADS in the environment sets how many threads a run uses:
// a whole number N >= 1, or 0 for every core the process may run on.
// Unset, a run uses one thread.  Every loop that threads splits its index
// range into blocks whose bounds depend on n alone, never on the thread
// count, so a sum formed block by block and combined in block order has
// the same bits for every count.  Only FFTW's threaded transforms may
// differ in their last bits between counts.
//
// The blocks go to the threads one at a time as each becomes free
// (OpenMP's dynamic schedule), which no result depends on: on a shared
// machine a core that another process slows down would otherwise hold up
// every stage with its fixed share.
#pragma once

#include "parallel/progress.h"
#include "type/status.h"

#include <cstdint>
#include <omp.h>

// Largest count accepted: more threads than this cannot help any run and
// could exhaust the process's resources before the first transform.
inline constexpr int maxThreads = 1024;

// The cores this process may run on (its affinity mask), at least 1.
int availableCores();

// The count that text asks for: 1 for no text (unset), `cores` for "0",
// N for a whole number 1 <= N <= maxThreads.  Anything else -- an empty
// text, a sign, other characters, a larger number -- gives -1.
int parseThreadCount(const char* text, int cores);

// The count RUNSTEPS_THREADS asks for, in *count; a failure when its text
// is refused.
Status requestedThreads(int* count);

// Reads RUNSTEPS_THREADS and sets up the run's threads: OpenMP's count and
// FFTW's threaded planner; the count in *threads, or a failure when the
// variable's text is refused.  Call once, before any file is touched and
// before any plan is made.
Status startThreads(int* threads);

// Releases FFTW's planner state, threaded or not.
void finishThreads();

// Elements per block of the threaded loops.  Large enough that a thread's
// share is not dominated by scheduling, small enough that n = 10^6 already
// spreads over 16 blocks.
inline constexpr int64_t blockSize = int64_t{1} << 16;

inline int64_t blockCount(int64_t n) { return n <= 0 ? 0 : (n + blockSize - 1) / blockSize; }

// Calls body(block, begin, end) for every block [begin, end) of [0, n),
// the blocks spread over the threads as they become free.  body must
// touch nothing that another block touches.  Each block done counts its
// elements as the stage's progress.
template <class Body>
void forEachBlock(int64_t n, Body body)
{
    const int64_t blocks = blockCount(n);
#pragma omp parallel for schedule(dynamic, 1)
    for (int64_t b = 0; b < blocks; ++b) {
        const int64_t begin = b * blockSize;
        const int64_t end = begin + blockSize < n ? begin + blockSize : n;
        body(b, begin, end);
        progress::advance(end - begin);
    }
}
