#include "run/needs.h"

#include "fft/splittransform.h"
#include "numtheory/checks.h"
#include "precision/profile.h"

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
// thread: 2.0 arrays (q = 1000033, 10000019, both with a split), 2.9
// (q = 5000011, whose n = 2500005 has none).  On four threads without a
// split the peak rose to 4.7 arrays at q = 5000011: the plan is made while
// the first makers run.
constexpr uint64_t splitArrays = 205, wholePlanArrays = 300, wholePlanThreadedArrays = 470;

// The arrays COMPUTE writes.
constexpr uint64_t computeArrays = 10;

}  // namespace

uint64_t arrayBytes(int64_t q) { return static_cast<uint64_t>((q - 1) / 2) * sizeof(Complex); }

uint64_t diskBytesFiles(int64_t q) { return computeArrays * arrayBytes(q); }

uint64_t memoryBytesFiles(int64_t q, int threads)
{
    const int64_t n = (q - 1) / 2;
    const uint64_t extraThreads = threads > 1 ? static_cast<uint64_t>(threads - 1) : 0;
    // Without a split, Rader's algorithm keeps arrays of its own.
    const uint64_t arrays = SplitTransform::takes(n)
                                ? splitArrays + static_cast<uint64_t>(100 * SplitTransform::workElements(n) / (n > 0 ? n : 1))
                            : extraThreads ? wholePlanThreadedArrays
                                           : wholePlanArrays;
    return baseBytes + extraThreads * perThreadBytes + arrays * arrayBytes(q) / 100;
}

uint64_t memoryBytesMemory(int64_t q, int threads)
{
    // One array for both halves.  With a split, it is transformed in place
    // (the buffers, a batch of columns a thread, are a few MiB); a prime
    // long side is each thread's Rader transform, with scratch of up to
    // twice its length a thread, or from minThreaded on one Rader
    // transform on all the threads, its kernel and work array.  Rader's algorithm of a
    // prime n, in place too, keeps its kernel and work array; rows of a
    // prime and a short transform go out of place into a second array;
    // the whole plan takes a second array and its n twiddles.
    const int64_t n = (q - 1) / 2;
    const uint64_t extraThreads = threads > 1 ? static_cast<uint64_t>(threads - 1) : 0;
    uint64_t bytes = baseBytes + extraThreads * perThreadBytes + arrayBytes(q);
    if (!SplitTransform::takes(n)) return bytes + 2 * arrayBytes(q);
    bytes += static_cast<uint64_t>(SplitTransform::workElements(n)) * sizeof(Complex);
    if (const int64_t n1 = SplitTransform::splitFactor(n)) {
        const int64_t n2 = n / n1;
        const uint64_t rows = n2 >= SplitTransform::minThreaded ? 1 : static_cast<uint64_t>(threads > 1 ? threads : 1);
        if (isPrime(static_cast<uint64_t>(n2))) bytes += 2 * rows * static_cast<uint64_t>(n2) * sizeof(Complex);
    } else if (!(n >= SplitTransform::minThreaded && isPrime(static_cast<uint64_t>(n)))) {
        bytes += arrayBytes(q);
    }
    return bytes;
}

}  // namespace needs
