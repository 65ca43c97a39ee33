#include "run/workarrays.h"

#include <cstring>

const char* workSuffix(const Run& run, bool input)
{
    if (!run.lone) return input ? ARRAY_SUFFIX("-IN") : ARRAY_SUFFIX("-OUT");
    if (std::strcmp(run.lone, "odd") == 0) return input ? ARRAY_SUFFIX("-odd-IN") : ARRAY_SUFFIX("-odd-OUT");
    return input ? ARRAY_SUFFIX("-even-IN") : ARRAY_SUFFIX("-even-OUT");
}

Status makeWorkArrays(const Run& run, WorkArrays& work)
{
    const Status in = mkfftwork(true, run.basename, workSuffix(run, true), run.n, &work.in);
    const Status out = mkfftwork(false, run.basename, workSuffix(run, false), run.n, &work.out);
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
    if (SplitTransform::takes(run.n)) return mksplit(run.n, run.threads, &work.split);
    if (run.threads > 1) {
        work.pending.start(work.in.data(), work.out.data(), run.n, run.threads);
        return {};
    }
    return mkplan(work.in.data(), work.out.data(), run.n, &work.plan);
}
