#include "run/needs.h"

#include "fft/splittransform.h"
#include "numtheory/checks.h"
#include "precision/profile.h"

#include <algorithm>

namespace needs {

namespace {

// The program, its libraries and the tables of a run at any q: peak RSS
// at q = 10007 (arrays of 160 kB) was 7.3 MiB in either build.
constexpr uint64_t baseBytes = uint64_t{8} << 20;

// Pages a thread faults in ahead of its stretch beyond the first thread's:
// at q = 1000033 four threads took 13 MiB more than one, at q = 10000019
// 21 MiB more.
constexpr uint64_t perThreadBytes = uint64_t{6} << 20;

// Arrays resident at the peak, in hundredths of an array.  Measured on one
// thread: 2.0 arrays (q = 1000033, 10000019, both with a split).
constexpr uint64_t splitArrays = 205;

// An n >= SplitTransform::minLength without a split is c p, p a prime
// above sqrt(n) and c < SplitTransform::minFactor (no divisor of n lies
// between them).  Its c.
int64_t cofactorOfPrime(int64_t n)
{
    for (int64_t c = 1; c < SplitTransform::minFactor; ++c)
        if (n % c == 0 && isPrime(static_cast<uint64_t>(n / c))) return c;
    return 1;
}

// FFTW's plan of the whole length, which runs where n has no split, in
// hundredths of an array: what it keeps and what it takes while it runs.
// For n = c p the plan is Bluestein's for p, a convolution of length nb
// >= 2p - 1 (its chirp of p, the transform of the chirp of nb and, while
// it runs, a buffer of nb), inside c columns' steps with their twiddles;
// a threaded plan keeps copies of the inner plans and runs up to
// min(threads, c) of the Bluestein steps at once, each with its buffer.
// Measured (FFTW_ESTIMATE plans of n = c p with p prime and 2n + 1 prime,
// c = 1..15, n near 3e5 and 2e6, 1, 2, 4, 8 and 15 threads; bytes kept
// by mallinfo2, those of a run by the growth of peak RSS):
//   one thread: 5.0-6.2 arrays for a prime n, 3.0-3.6 for 2p, 2.7 for
//     3p, 1.6-1.9 for 5p to 7p, 0.9-1.6 for 8p to 15p;
//   each further thread up to c: 2.6 arrays for 2p, 1.7 for 3p, 1.0-1.4
//     for 4p to 6p, 0.6-0.75 for 7p to 15p;
//   never more than 6.84 arrays, whatever the threads.
// Bounded by (115 + 535/c) + (min(threads, c) - 1) (25 + 700/c) hundredths
// and 720 at most: with the run's two arrays, 2-35% above every measured
// figure at 1 and 2 threads and 2-47% above those at 4 to 15 (whole runs
// of the ext build in the memory mode at q near 2e6: 3-52%).
uint64_t wholePlanArrays(int64_t n, int threads)
{
    if (n < SplitTransform::minLength) return 0;  // a short plan: the process's own tables hold it
    const int64_t c = cofactorOfPrime(n);
    const int64_t concurrent = std::min<int64_t>(threads > 1 ? threads : 1, c);
    const int64_t bound = 115 + 535 / c + (concurrent - 1) * (25 + 700 / c);
    return static_cast<uint64_t>(std::min<int64_t>(bound, 720));
}

// Where n has no split both modes hold the two arrays of the whole plan
// (its input and its output) and the plan's own; the files mode, besides,
// the pages read ahead in its mapped arrays (0.03 arrays more than the
// memory mode measured at one thread, 0.24 at two, 0.45-0.66 at four).
uint64_t wholePlanRunArrays(int64_t n, int threads, bool files)
{
    return 200 + wholePlanArrays(n, threads) + (files ? 25 : 0);
}

// The arrays COMPUTE writes.
constexpr uint64_t computeArrays = 10;

}  // namespace

uint64_t arrayBytes(int64_t q) { return static_cast<uint64_t>((q - 1) / 2) * sizeof(Complex); }

uint64_t diskBytesFiles(int64_t q) { return computeArrays * arrayBytes(q); }

uint64_t memoryBytesFiles(int64_t q, int threads)
{
    const int64_t n = (q - 1) / 2;
    const uint64_t extraThreads = threads > 1 ? static_cast<uint64_t>(threads - 1) : 0;
    // Without a split, Rader's algorithm keeps arrays of its own; a long
    // prime side of a split its Rader arrays and two rows of work.  FFTW's
    // whole plan is left only for short lengths it takes without
    // Bluestein's algorithm.
    uint64_t arrays = SplitTransform::takes(n) ? splitArrays + static_cast<uint64_t>(
                                                                   100 * SplitTransform::workElements(n, true) / (n > 0 ? n : 1))
                                               : wholePlanRunArrays(n, threads, true);
    if (SplitTransform::longSideByRader(n))
        arrays += static_cast<uint64_t>(200 * (n / SplitTransform::splitFactor(n)) / n);
    return baseBytes + extraThreads * perThreadBytes + arrays * arrayBytes(q) / 100;
}

uint64_t memoryBytesMemory(int64_t q, int threads)
{
    // One array for both halves.  With a split, it is transformed in place
    // (the buffers, a batch of columns a thread, are a few MiB); a prime
    // long side is each thread's Rader transform, with scratch of up to
    // twice its length a thread, or from minThreaded on one Rader
    // transform on all the threads, its kernel and work array
    // (workElements).  Rader's algorithm of a prime n, in place too, keeps
    // its kernel and work array; rows of a prime and a short transform go
    // out of place into a second array; FFTW's whole plan, left for short
    // lengths, its own (wholePlanRunArrays).
    const int64_t n = (q - 1) / 2;
    const uint64_t extraThreads = threads > 1 ? static_cast<uint64_t>(threads - 1) : 0;
    const uint64_t base = baseBytes + extraThreads * perThreadBytes;
    if (!SplitTransform::takes(n)) return base + wholePlanRunArrays(n, threads, false) * arrayBytes(q) / 100;
    uint64_t bytes = base + arrayBytes(q) + static_cast<uint64_t>(SplitTransform::workElements(n, true)) * sizeof(Complex);
    if (const int64_t n1 = SplitTransform::splitFactor(n)) {
        const int64_t n2 = n / n1;
        const auto rows = static_cast<uint64_t>(threads > 1 ? threads : 1);
        if (!SplitTransform::longSideByRader(n) && isPrime(static_cast<uint64_t>(n2)))
            bytes += 2 * rows * static_cast<uint64_t>(n2) * sizeof(Complex);
    } else if (!(n >= SplitTransform::minThreaded && isPrime(static_cast<uint64_t>(n)))) {
        bytes += arrayBytes(q);
    }
    return bytes;
}

}  // namespace needs
