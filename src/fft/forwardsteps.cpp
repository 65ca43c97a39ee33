// The forward transform steps.
#include "fft/forwardsteps.h"

#include "fft/gain.h"
#include "fft/paircorrection.h"

#include "parallel/progress.h"
#include "parallel/threads.h"
#include "storage/arraystore.h"
#include "storage/mmap.h"
#include "type/type.h"

#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// What distinguishes the four steps of one sequence: the timing line's
// label, the transform's suffix, and whether the sequence is one of the
// even pair, whose element 0 is left out of the gain's measure.
struct StepOf {
    const char* label;
    const char* suffix;
    bool even;
};

// Executes the forward transform of work (timed) and keeps work.out as
// basename + the step's suffix.
Status forwardStep(const RunConfig& run, const StepOf& step, WorkArrays& work, Array* transform)
{
    const char* label = step.label;
    (void)transform->release();
    const int64_t n = work.out.size();
    const double start = stageClock();
    // The split's columns and rows, then the gain's measure, a pass over
    // the n elements.
    const SplitTransform* split = work.split.get();
    progress::Stage stage(label, split ? split->progressUnits() + n : 0);
    if (split)
        split->execute(work.in.data(), work.out.data());
    else
        X(execute)(work.plan);
    applyGain(work.out.data(), n, gainCorrection(work.in.data(), work.out.data(), n, step.even));
    stage.end();
    print_time(label, start, stageClock());
    std::fflush(stdout);
    return keptCopy(run, step.suffix, work.out, transform);
}

const PairSteps oddPair{Symmetry::Twisted, RL(-2.4140625), "FFT(LGodd)", ARRAY_SUFFIX("-fftLGodd"), "FFT(AK)",
                        ARRAY_SUFFIX("-fftAK")};
const PairSteps evenPair{Symmetry::Real, RL(-4.828125), "Sfft", ARRAY_SUFFIX("-fftS"), "LGevenfft", ARRAY_SUFFIX("-fftLGeven")};

}  // namespace

const PairSteps& pairSteps(Pair pair) { return pair == Pair::Odd ? oddPair : evenPair; }

Status fftPair(const RunConfig& run, Pair pair, WorkArrays& work, const ArrayPair& sequences, ArrayPair* transforms)
{
    const PairSteps& steps = pair == Pair::Odd ? oddPair : evenPair;
    (void)releaseAfter({}, {&transforms->first, &transforms->second});
    const int64_t n = work.in.size();
    const SplitTransform* split = work.split.get();
    Complex* fftin = work.in.data();
    Complex* fftout = work.out.data();
    double start = stageClock();
    // The transform's rotation, on a chirp in the work arrays before the
    // pair is packed there (transformrotation.h).
    // The sequences' pages go first, and the chirp's before the sequences
    // are read again (from the page cache): three arrays at most are
    // resident, as below.
    if (!work.measuredErrors()) {
        sequences.first.giveBackPages();
        sequences.second.giveBackPages();
    }
    const ChirpErrors* errors = work.splitErrors(n, fftin, fftout, false);
    work.in.giveBackPages();
    work.out.giveBackPages();
    // The moments and the packing each pass over the n elements once,
    // then the split counts its columns and rows; the library's transform
    // of the whole length counts nothing, and its stage shows its time
    // alone.
    progress::Stage packAndTransform(steps.firstLabel, split ? 2 * n + split->progressUnits() : 0);
    // Each member's gain, and the rotation that moves a share of each
    // member into the other, are measured and taken out (paircorrection.h):
    // one gain for the packed transform would leave the members' gains
    // apart (measured: +0.23 eps and -0.05 eps in the extended build's even
    // pair at n = 500001), and the quotients and products of the two would
    // carry the difference, and the rotation, n times.
    const bool even = steps.symmetry == Symmetry::Real;
    const PairMoments expected =
        expectedMoments(sequences.first.data(), sequences.second.data(), n, steps.shift, even, even);
    const Real c = pairScale(expected);
    // The sequences are not read again: their pages leave the resident set
    // as they are packed, and the rest before the transform needs fftout's.
    // On one thread fftin is filled by write calls too (storage/arraywriter.h).
    std::optional<ArrayWriter> intoIn;
    writerFor(run, work.in, pairStretch, &intoIn);
    packPair(fftin, sequences.first.data(), sequences.second.data(), n, steps.symmetry, c, steps.shift, true,
             intoIn ? &*intoIn : nullptr);
    if (intoIn)
        if (Status s = intoIn->status(); !s) return s;
    sequences.first.giveBackPages();
    sequences.second.giveBackPages();
    if (split)
        split->execute(fftin, fftout);
    else
        X(execute)(work.plan);
    // Each row's own error, as the chirp showed it, taken out before the
    // moments.
    if (errors) takeOutDeviations(*errors, fftout, n, OutputOrder{});
    packAndTransform.end();
    print_time(steps.firstLabel, start, stageClock());
    std::fflush(stdout);

    start = stageClock();
    // The members' moments over the n elements, then the separation over
    // the pairs, about n/2 of them.
    progress::Stage separation(steps.secondLabel, n + n / 2);
    // The two transforms are separated straight into their new arrays (no
    // copy is written afterwards); the packed input is not needed any
    // more, and its pages go first, so that three arrays at most are
    // resident.
    work.in.giveBackPages();
    Array& A = transforms->first;
    Array& B = transforms->second;
    const ArrayFile members[] = {{steps.firstSuffix, &A}, {steps.secondSuffix, &B}};
    if (Status s = newArrays(run, members); !s) return s;
    // The members' moments come from fftout before the separation, and
    // the separation applies the correction as it stores them: one pass
    // that reads fftout and one that writes the two transforms.
    const PairCorrection k =
        solvePairCorrection(expected, separatedMoments(fftout, n, steps.symmetry, c, even), c,
                            errors ? &errors->rotation : nullptr);
    const MemberCorrection correction(k, c, steps.shift);
    // On one thread the new files are filled by write calls
    // (storage/arraywriter.h), on several through their mappings.
    std::optional<ArrayWriter> toA, toB;
    writerFor(run, A, separationBuffer, &toA);
    writerFor(run, B, separationBuffer, &toB);
    const MemberWriters writers{toA ? &*toA : nullptr, toB ? &*toB : nullptr};
    separatePair(fftout, A.data(), B.data(), n, steps.symmetry, c, true, &correction, toA ? &writers : nullptr);
    separation.end();
    print_time(steps.secondLabel, start, stageClock());
    std::fflush(stdout);
    Status written = toA ? toA->status() : Status{};
    if (written && toB) written = toB->status();
    // The work array is not read again in this half (the separation gave
    // back most of its pages already).
    if (written) work.out.giveBackPages();
    if (written) written = finishArrays(run, members);
    if (!written) (void)releaseAfter({}, {&A, &B});
    return written;
}

// The plan binds both work arrays; work.in, its input, is read again to
// measure the transform's gain.
Status fftLGodd(const RunConfig& run, WorkArrays& work, Array* transform)
{
    return forwardStep(run, {"FFT(LGodd)", ARRAY_SUFFIX("-fftLGodd"), false}, work, transform);
}

Status fftAK(const RunConfig& run, WorkArrays& work, Array* transform)
{
    return forwardStep(run, {"FFT(AK)", ARRAY_SUFFIX("-fftAK"), false}, work, transform);
}

Status fftS(const RunConfig& run, WorkArrays& work, Array* transform)
{
    return forwardStep(run, {"Sfft", ARRAY_SUFFIX("-fftS"), true}, work, transform);
}

Status fftLGeven(const RunConfig& run, WorkArrays& work, Array* transform)
{
    return forwardStep(run, {"LGevenfft", ARRAY_SUFFIX("-fftLGeven"), true}, work, transform);
}

Status fftPackedPair(Pair pair, const ForwardTransform& transform, const Array& packed, const Array& spareArray,
                     SeparatedInPlace* separated)
{
    Complex* z = packed.data();
    Complex* spare = spareArray.data();
    const int64_t n = packed.size();
    const SplitTransform* split = transform.split.get();
    const Plan plan = transform.plan;
    const PairSteps& steps = pair == Pair::Odd ? oddPair : evenPair;
    double start = stageClock();
    // The moments, the scale c and the correction as fftPair has them
    // from the members' files: the same bits from the same elements.
    const bool even = steps.symmetry == Symmetry::Real;
    const PairMoments expected = factorMoments(z, n, steps.symmetry, steps.shift, even);
    const Real c = pairScale(expected);
    packFactors(z, n, steps.symmetry, c, steps.shift);
    OutputOrder order;
    if (split && split->inPlace()) {
        split->executeInPlace(z);
        order = OutputOrder{split->n1(), split->n2(), true};
    } else {
        // Rows of a prime, a short transform or the whole plan: out of
        // place into spare, whose pages go once the transform is back in z.
        if (split) split->execute(z, spare);
        else X(execute)(plan);
        std::memcpy(z, spare, sizeof(Complex) * static_cast<std::size_t>(n));
        releasePages(spare, static_cast<uint64_t>(n), sizeof(Complex));
    }
    const ChirpErrors* errors = transform.measuredErrors();
    if (errors) takeOutDeviations(*errors, z, n, order);
    print_time(steps.firstLabel, start, stageClock());
    std::fflush(stdout);

    start = stageClock();
    const PairCorrection k = solvePairCorrection(expected, separatedMoments(z, order, n, steps.symmetry, c, even), c,
                                                 errors ? &errors->rotation : nullptr);
    separateInPlace(z, order, n, steps.symmetry, c, MemberCorrection(k, c, steps.shift), separated);
    print_time(steps.secondLabel, start, stageClock());
    std::fflush(stdout);
    return {};
}
