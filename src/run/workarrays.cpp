#include "run/workarrays.h"

#include "storage/mmap.h"

#include <cstring>

Status release(Complex* array, int64_t n, int fd)
{
    if (!array) return {};
    return unmap_File2Array(array, static_cast<uint64_t>(n), fd);
}

Status releaseAfter(const Status& done, int64_t n, Complex* a, int fdA, Complex* b, int fdB)
{
    const Status releasedA = release(a, n, fdA);
    const Status releasedB = release(b, n, fdB);
    if (!done) return done;
    return releasedA ? releasedB : releasedA;
}

void ForwardTransform::releaseTransform()
{
    pending.discard();
    split.reset();
    if (plan) X(destroy_plan)(plan);
    plan = nullptr;
}

Status WorkArrays::releaseAll()
{
    releaseTransform();
    const Status released = releaseAfter({}, n, fftin, fdIn, fftout, fdOut);
    fftin = fftout = nullptr;
    return released;
}

const char* workSuffix(const Run& run, bool input)
{
    if (!run.lone) return input ? ARRAY_SUFFIX("-IN") : ARRAY_SUFFIX("-OUT");
    if (std::strcmp(run.lone, "odd") == 0) return input ? ARRAY_SUFFIX("-odd-IN") : ARRAY_SUFFIX("-odd-OUT");
    return input ? ARRAY_SUFFIX("-even-IN") : ARRAY_SUFFIX("-even-OUT");
}

Status makeWorkArrays(const Run& run, WorkArrays& work)
{
    work.n = run.n;
    const Status in = mkfftwork(true, run.n, run.basename, workSuffix(run, true), &work.fdIn, &work.fftin);
    const Status out = mkfftwork(false, run.n, run.basename, workSuffix(run, false), &work.fdOut, &work.fftout);
    if (!in && !out) return joined(in, out);
    return in ? out : in;
}

Status prepareForward(const Run& run, WorkArrays& work)
{
    // The forward transforms are split when n allows, a pair's and a
    // sequence's transformed on its own alike: the short plans take no
    // time to make, and the split is the more accurate of the two where
    // they differ most.  An n without a split goes through Rader's
    // algorithm where FFTW's plan would be Bluestein's (splittransform.h).
    // Otherwise, with several threads, the whole plan is made beside the
    // first makers, which need no plan, and taken before the first
    // transform.
    if (SplitTransform::takes(run.n)) return mksplit(run.n, &work.split);
    if (run.threads > 1) {
        work.pending.start(work.fftin, work.fftout, run.n);
        return {};
    }
    return mkplan(work.fftin, work.fftout, run.n, &work.plan);
}
