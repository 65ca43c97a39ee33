#include "run/halves.h"

#include "output/halfreport.h"
#include "results/results.h"
#include "sequences/sequences.h"
#include "storage/mmap.h"

#include <cstdio>
#include <cstring>

ResultRecord scanned(Parity parity, const std::function<HalfResult()>& scan)
{
    announceResult(parity);
    const HalfResult result = scan();
    printResult(result);
    return result.record;
}

const Half oddHalf{
    "COMPUTE ODD\n", "ODDRESULT", "-oddresult", true, Pair::Odd,
    {"MKLGODD", "FFTLGODD", ARRAY_SUFFIX("-LGodd"), ARRAY_SUFFIX("-fftLGodd"),
     [](const Run& r, Complex* in, int* fd, Complex** out) { return mkLGodd(in, r.n, r.q, r.g, r.basename, fd, out); },
     SequenceMaker::LGodd, fftLGodd},
    {"MKAK", "FFTAK", ARRAY_SUFFIX("-ak"), ARRAY_SUFFIX("-fftAK"),
     [](const Run& r, Complex* in, int* fd, Complex** out) { return mkAK(in, r.n, r.q, r.g, r.basename, fd, out); },
     SequenceMaker::AK, fftAK},
    [](const Run& r, const Complex* lgodd, const Complex* ak) {
        return scanned(Parity::odd, [&] { return oddResult(lgodd, ak, r.n, r.q, r.N, r.divisors); });
    },
    [](const Run& r, const SeparatedInPlace& pair) {
        return scanned(Parity::odd, [&] { return oddResult(pair, r.q, r.N, r.divisors); });
    }};

const Half evenHalf{
    "COMPUTE EVEN\n", "EVENRESULT", "-evenresult", false, Pair::Even,
    {"MKS", "FFTS", ARRAY_SUFFIX("-S"), ARRAY_SUFFIX("-fftS"),
     [](const Run& r, Complex* in, int* fd, Complex** out) {
         return mkS(in, r.n, r.q, r.g, r.precision, r.basename, fd, out);
     },
     SequenceMaker::S, fftS},
    {"MKLGEVEN", "FFTLGEVEN", ARRAY_SUFFIX("-LGeven"), ARRAY_SUFFIX("-fftLGeven"),
     [](const Run& r, Complex* in, int* fd, Complex** out) { return mkLGeven(in, r.n, r.q, r.g, r.basename, fd, out); },
     SequenceMaker::LGeven, fftLGeven},
    [](const Run& r, const Complex* s, const Complex* lgeven) {
        return scanned(Parity::even, [&] { return evenResult(lgeven, s, r.n, r.q, r.N, r.divisors); });
    },
    [](const Run& r, const SeparatedInPlace& pair) {
        return scanned(Parity::even, [&] { return evenResult(pair, r.q, r.N, r.divisors); });
    }};

bool halfRuns(const Run& run, const Half& half) { return run.computeAll || run.has(half.resultKeyword); }

bool forwardRuns(const Run& run, const Half& half)
{
    return halfRuns(run, half) &&
           (run.computeAll || run.has(half.first.forwardKeyword) || run.has(half.second.forwardKeyword));
}

bool makes(const Run& run, const Sequence& seq) { return run.computeAll || run.has(seq.makeKeyword); }
bool transforms(const Run& run, const Sequence& seq) { return run.computeAll || run.has(seq.forwardKeyword); }

namespace {

Status mapStored(const Run& run, const Half& half, const char* suffix, int* fd, Complex** array)
{
    if (half.announceMapping) std::printf(" - Mapping %s in memory\n", suffix);
    return mapfile(suffix, run.basename, run.n, fd, array);
}


// The half's two sequences go through one transform (fftPair).
bool pairs(const Run& run, const Half& half)
{
    return halfRuns(run, half) && transforms(run, half.first) && transforms(run, half.second);
}

// The sequence of one member, made into its file or mapped from it.  With
// `intoInput` the work array fftin holds a copy of it afterwards.
Status obtainSequence(const Run& run, const Half& half, const Sequence& seq, WorkArrays& work, bool intoInput,
                      int* fd, Complex** sequence)
{
    if (makes(run, seq)) {
        if (Status s = seq.make(run, work.fftin, fd, sequence); !s) return s;
    } else if (Status s = mapStored(run, half, seq.sequenceSuffix, fd, sequence); !s) {
        return s;
    }
    if (intoInput) std::memcpy(work.fftin, *sequence, sizeof(Complex) * static_cast<size_t>(run.n));
    return {};
}

// The two steps of one sequence on their own: the transform in
// *transform, the sequence mapping left in *sequence.
Status runSequence(const Run& run, const Half& half, const Sequence& seq, WorkArrays& work, Complex** sequence,
                   int* fdSequence, Complex** transform, int* fdTransform)
{
    const bool forward = transforms(run, seq);
    const Status obtained = obtainSequence(run, half, seq, work, forward, fdSequence, sequence);
    if (!forward) {
        // The transform is stored, and the sequence beside it is not used:
        // a stored sequence that cannot be mapped is said and passed over.
        if (!obtained) {
            if (makes(run, seq)) return obtained;
            std::fputs(obtained.message().c_str(), stderr);
        }
        return mapStored(run, half, seq.transformSuffix, fdTransform, transform);
    }
    if (!obtained) return obtained;
    if (Status s = work.pending.take(&work.plan); !s) return s;
    return seq.forward(work.fftin, work.fftout, work.plan, run.n, run.basename, fdTransform, transform,
                       work.split.get());
}

// The transforms of a half.  When both of its forward steps run, its two
// sequences share one transform: both are read from their files'
// mappings, and neither is needed once the pair is packed.  Otherwise each
// sequence takes its own steps.
Status halfTransforms(const Run& run, const Half& half, WorkArrays& work, Complex** trA, int* fdTrA, Complex** trB,
                      int* fdTrB)
{
    Complex *seqA = nullptr, *seqB = nullptr;
    int fdSeqA = -1, fdSeqB = -1;
    Status made;
    if (pairs(run, half)) {
        made = obtainSequence(run, half, half.first, work, false, &fdSeqA, &seqA);
        // The first sequence is read again only when the pair is packed:
        // its pages wait in the page cache meanwhile.
        if (made) releasePages(seqA, static_cast<uint64_t>(run.n), sizeof(Complex));
        if (made) made = obtainSequence(run, half, half.second, work, false, &fdSeqB, &seqB);
        if (made) made = work.pending.take(&work.plan);
        if (made)
            made = fftPair(half.pair, work.fftin, work.fdIn, work.fftout, work.plan, work.split.get(), run.n, seqA,
                           seqB, run.basename, trA, fdTrA, trB, fdTrB);
    } else {
        made = runSequence(run, half, half.first, work, &seqA, &fdSeqA, trA, fdTrA);
        if (made) made = runSequence(run, half, half.second, work, &seqB, &fdSeqB, trB, fdTrB);
    }
    return releaseAfter(made, run.n, seqA, fdSeqA, seqB, fdSeqB);
}

}  // namespace

Status computeHalf(const Run& run, const Half& half, WorkArrays& work, ResultRecord* record)
{
    std::fputs(half.title, stdout);
    Complex *trA = nullptr, *trB = nullptr;
    int fdTrA = -1, fdTrB = -1;
    Status done = halfTransforms(run, half, work, &trA, &fdTrA, &trB, &fdTrB);
    if (done) {
        *record = half.result(run, trA, trB);
        done = writeHalfRecord(run.basename, half.recordSuffix, run.owner(), *record);
    }
    return releaseAfter(done, run.n, trA, fdTrA, trB, fdTrB);
}
