#include "run/halves.h"

#include "output/halfreport.h"
#include "results/results.h"
#include "sequences/sequences.h"
#include "storage/arraystore.h"

#include <cstdio>
#include <cstring>

namespace {

// Announces, scans and prints a half's result, and gives its record.
ResultRecord scanned(Parity parity, const std::function<HalfResult()>& scan)
{
    announceResult(parity);
    const HalfResult result = scan();
    printResult(result);
    return result.record;
}

}  // namespace

const Half oddHalf{
    "COMPUTE ODD\n", "ODDRESULT", "-oddresult", true, Pair::Odd,
    {"MKLGODD", "FFTLGODD", ARRAY_SUFFIX("-LGodd"), ARRAY_SUFFIX("-fftLGodd"), mkLGodd, SequenceMaker::LGodd, fftLGodd},
    {"MKAK", "FFTAK", ARRAY_SUFFIX("-ak"), ARRAY_SUFFIX("-fftAK"), mkAK, SequenceMaker::AK, fftAK},
    [](const Run& r, const Array& lgodd, const Array& ak) {
        return scanned(Parity::odd, [&] { return oddResult(lgodd.data(), ak.data(), r.n, r.q, r.N, r.divisors); });
    },
    [](const Run& r, const SeparatedInPlace& pair) {
        return scanned(Parity::odd, [&] { return oddResult(pair, r.q, r.N, r.divisors); });
    }};

const Half evenHalf{
    "COMPUTE EVEN\n", "EVENRESULT", "-evenresult", false, Pair::Even,
    {"MKS", "FFTS", ARRAY_SUFFIX("-S"), ARRAY_SUFFIX("-fftS"), mkS, SequenceMaker::S, fftS},
    {"MKLGEVEN", "FFTLGEVEN", ARRAY_SUFFIX("-LGeven"), ARRAY_SUFFIX("-fftLGeven"), mkLGeven, SequenceMaker::LGeven,
     fftLGeven},
    [](const Run& r, const Array& s, const Array& lgeven) {
        return scanned(Parity::even, [&] { return evenResult(lgeven.data(), s.data(), r.n, r.q, r.N, r.divisors); });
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

Status mapStored(const Run& run, const Half& half, const char* suffix, Array* array)
{
    if (half.announceMapping) std::printf(" - Mapping %s in memory\n", suffix);
    return storedArray(run, suffix, array);
}

// The half's two sequences go through one transform (fftPair).
bool pairs(const Run& run, const Half& half)
{
    return halfRuns(run, half) && transforms(run, half.first) && transforms(run, half.second);
}

// The sequence of one member, made or mapped from its file.
Status obtainSequence(const Run& run, const Half& half, const Sequence& seq, Array* sequence)
{
    if (makes(run, seq)) return seq.make(run, sequence);
    return mapStored(run, half, seq.sequenceSuffix, sequence);
}

// The two steps of one sequence on their own: the transform in
// *transform, the sequence left in *sequence.
Status runSequence(const Run& run, const Half& half, const Sequence& seq, WorkArrays& work, Array* sequence,
                   Array* transform)
{
    const bool forward = transforms(run, seq);
    const Status obtained = obtainSequence(run, half, seq, sequence);
    if (!forward) {
        // The transform is stored, and the sequence beside it is not used:
        // a stored sequence that cannot be mapped is said and passed over.
        if (!obtained) {
            if (makes(run, seq)) return obtained;
            std::fputs(obtained.message().c_str(), stderr);
        }
        return mapStored(run, half, seq.transformSuffix, transform);
    }
    if (!obtained) return obtained;
    std::memcpy(work.in.data(), sequence->data(), sizeof(Complex) * static_cast<size_t>(run.n));
    if (Status s = work.pending.take(&work.plan); !s) return s;
    return seq.forward(run, work, transform);
}

// The transforms of a half.  When both of its forward steps run, its two
// sequences share one transform: both are read from their arrays, and
// neither is needed once the pair is packed.  Otherwise each sequence
// takes its own steps.
Status halfTransforms(const Run& run, const Half& half, WorkArrays& work, ArrayPair* transformed)
{
    ArrayPair sequences;
    Status made;
    if (pairs(run, half)) {
        made = obtainSequence(run, half, half.first, &sequences.first);
        // The first sequence is read again only when the pair is packed:
        // its pages wait in the page cache meanwhile.
        if (made) sequences.first.giveBackPages();
        if (made) made = obtainSequence(run, half, half.second, &sequences.second);
        if (made) made = work.pending.take(&work.plan);
        if (made) made = fftPair(run, half.pair, work, sequences, transformed);
    } else {
        made = runSequence(run, half, half.first, work, &sequences.first, &transformed->first);
        if (made) made = runSequence(run, half, half.second, work, &sequences.second, &transformed->second);
    }
    return releaseAfter(made, {&sequences.first, &sequences.second});
}

}  // namespace

Status computeHalf(const Run& run, const Half& half, WorkArrays& work, ResultRecord* record)
{
    std::fputs(half.title, stdout);
    ArrayPair transformed;
    Status done = halfTransforms(run, half, work, &transformed);
    if (done) {
        *record = half.result(run, transformed.first, transformed.second);
        done = writeHalfRecord(run.basename, half.recordSuffix, run.owner(), *record);
    }
    return releaseAfter(done, {&transformed.first, &transformed.second});
}
