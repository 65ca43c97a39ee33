/*
 * Computes a half with its two sequences in one array of memory, and refuses step lists that would
 * need stored arrays. The arrays and the transform are made once; each half then overwrites the
 * pair array, transforms it and scans it. So no sequence survives into the next half, but the
 * transform serves both.
 */
#include "run/memoryhalves.h"

#include "fft/transforms.h"
#include "run/inversephase.h"
#include "run/normsphase.h"
#include "sequences/sequences.h"

#include <cstdio>
#include <string>

// The transform is released before the arrays, since its plan was made on their addresses. The
// destructor calls this again after an explicit release.
Status MemoryArrays::releaseAll()
{
    releaseTransform();
    return releaseAfter({}, {&pair, &spare});
}

Status makeMemoryArrays(const Run& run, MemoryArrays& arrays)
{
    if (Status s = Array::inMemory("the pair array", run.n, &arrays.pair); !s) return s;
    // The files mode's transform for every n it takes (splittransform.h):
    // a split or Rader's in place, the others out of place into a second
    // array, the same bits either way.
    if (SplitTransform::takes(run.n)) {
        if (Status s = mksplit(run.n, run.threads, &arrays.split, true); !s) return s;
        // In place, spare stays empty, though computeHalfInMemory still passes it on.
        if (arrays.split->inPlace()) return {};
        return Array::inMemory("the transform's second array", run.n, &arrays.spare);
    }
    if (Status s = Array::inMemory("the transform's second array", run.n, &arrays.spare); !s) return s;
    // With several threads the plan is only started here, and its status is read when
    // computeHalfInMemory takes it; with one thread it is made, and can fail, at once.
    if (run.threads > 1) {
        arrays.pending.start(arrays.pair.data(), arrays.spare.data(), run.n, run.threads);
        return {};
    }
    return mkplan(arrays.pair.data(), arrays.spare.data(), run.n, &arrays.plan);
}

Status computeHalfInMemory(const Run& run, const Half& half, MemoryArrays& arrays, ResultRecord* record)
{
    std::fputs(half.title, stdout);
    Complex* z = arrays.pair.data();
    // The transform's rotation, on a chirp in the pair's array before the
    // pair is made there (transformrotation.h).
    (void)arrays.splitErrors(run.n, z, arrays.spare.data(), true);
    makeRealFactors(half.first.maker, z, 0, run.n, run.q, run.g, run.precision);
    makeRealFactors(half.second.maker, z, 1, run.n, run.q, run.g, run.precision);
    // The plan may still be in the making while the factors are written, so it must be taken
    // before the transform runs.
    if (Status s = arrays.pending.take(&arrays.plan); !s) return s;
    SeparatedInPlace pair;
    if (Status s = fftPackedPair(half.pair, arrays, arrays.pair, arrays.spare, &pair); !s) return s;
    *record = half.packedResult(run, pair);
    return writeHalfRecord(run.basename, half.recordSuffix, run.owner(), *record);
}

// The string reads keeps the first reason found and stays empty when the steps can run. For
// example, ODDRESULT with MKLGODD but without FFTLGODD gives "ODDRESULT without FFTLGODD reads a
// stored transform".
Status memoryStepsPossible(const Run& run)
{
    std::string reads;
    if (run.has("ALL"))
        reads = "ALL computes the inverses and the norms from stored arrays";
    else if (anyInverseRuns(run))
        reads = "an inverse step transforms a stored transform back";
    else if (anyNormRuns(run))
        reads = "a norm step reads stored sequences";
    for (const Half* half : {&oddHalf, &evenHalf}) {
        if (!reads.empty() || !halfRuns(run, *half)) continue;
        for (const Sequence* seq : {&half->first, &half->second}) {
            if (!reads.empty()) break;
            if (!makes(run, *seq))
                reads = std::string(half->resultKeyword) + " without " + seq->makeKeyword + " reads a stored sequence";
            else if (!transforms(run, *seq))
                reads = std::string(half->resultKeyword) + " without " + seq->forwardKeyword +
                        " reads a stored transform";
        }
    }
    if (reads.empty()) return {};
    return failure("runComputation(): the steps \"%s\" need stored arrays (%s), and RUNSTEPS_ARRAYS=memory keeps "
                   "none: run them with RUNSTEPS_ARRAYS=files. Giving up\n",
                   run.steps, reads.c_str());
}
