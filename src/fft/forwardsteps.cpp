// The forward transform steps.
#include "fft/forwardsteps.h"

#include "fft/gain.h"
#include "fft/paircorrection.h"

#include "parallel/progress.h"
#include "parallel/threads.h"
#include "storage/mmap.h"
#include "type/type.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace {

// Executes the forward transform (timed: split's when split is not
// nullptr, plan's otherwise) and saves fftout as basename + suffix, giving
// the read-only mapping of the saved file.  even: the sequence is one of
// the even pair, whose element 0 is left out of the gain's measure.
Status forwardStep(const char* label, const char* suffix, const Complex* fftin, Complex* fftout, Plan plan,
                   const SplitTransform* split, int64_t n, const char* basename, int* fd, Complex** transform,
                   bool even)
{
    *transform = nullptr;
    const double start = stageClock();
    // The split's columns and rows, then the gain's measure, a pass over
    // the n elements.
    progress::Stage stage(label, split ? split->progressUnits() + n : 0);
    if (split)
        split->execute(fftin, fftout);
    else
        X(execute)(plan);
    applyGain(fftout, n, gainCorrection(fftin, fftout, n, even));
    stage.end();
    print_time(label, start, stageClock());
    std::fflush(stdout);
    if (!basename) return {};
    void* address = nullptr;
    if (Status s = mkmmapcopy(fftout, n, sizeof(Complex), basename, suffix, 'r', fd, &address); !s) return s;
    *transform = static_cast<Complex*>(address);
    return {};
}

// What distinguishes the two pairs.
struct PairSteps {
    Symmetry symmetry;
    // The first member goes in as a - shift b: the quotients of the two
    // transforms that the results need are about shift (L'/L(1, chi) is
    // R + X/Y in the odd half and R + Y/(2X) in the even half, and its mean
    // over the characters is small against R = 2.415...), so a - shift b is
    // what is left of a after the part that b already carries.  The
    // members are then nearly uncorrelated, which lets the rotation of the
    // packed transform be measured, and what the rotation moves changes
    // each quotient less.  shift is a short binary fraction near -R (odd)
    // and -2R (even).
    Real shift;
    const char* firstLabel;
    const char* firstSuffix;
    const char* secondLabel;
    const char* secondSuffix;
};

const PairSteps oddPair{Symmetry::Twisted, RL(-2.4140625), "FFT(LGodd)", ARRAY_SUFFIX("-fftLGodd"), "FFT(AK)",
                        ARRAY_SUFFIX("-fftAK")};
const PairSteps evenPair{Symmetry::Real, RL(-4.828125), "Sfft", ARRAY_SUFFIX("-fftS"), "LGevenfft", ARRAY_SUFFIX("-fftLGeven")};

}  // namespace

Status fftPair(Pair pair, Complex* fftin, int fdIn, Complex* fftout, Plan plan, const SplitTransform* split,
               int64_t n, const Complex* firstSequence, const Complex* secondSequence, const char* basename,
               Complex** first, int* fdFirst, Complex** second, int* fdSecond)
{
    const PairSteps& steps = pair == Pair::Odd ? oddPair : evenPair;
    *first = *second = nullptr;
    double start = stageClock();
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
    const PairMoments expected = expectedMoments(firstSequence, secondSequence, n, steps.shift, even, even);
    const Real c = pairScale(expected);
    // The sequences are not read again: their pages leave the resident set
    // as they are packed, and the rest before the transform needs fftout's.
    // On one thread fftin is filled by write calls too (storage/arraywriter.h).
    std::optional<ArrayWriter> intoIn;
    if (fillByWrites()) {
        std::string inName;
        (void)joinFilename(basename ? basename : "", ARRAY_SUFFIX("-IN"), &inName);
        intoIn.emplace(fdIn, inName, pairStretch);
    }
    packPair(fftin, firstSequence, secondSequence, n, steps.symmetry, c, steps.shift, true,
             intoIn ? &*intoIn : nullptr);
    if (intoIn)
        if (Status s = intoIn->status(); !s) return s;
    releasePages(const_cast<Complex*>(firstSequence), static_cast<uint64_t>(n), sizeof(Complex));
    if (secondSequence != fftin)
        releasePages(const_cast<Complex*>(secondSequence), static_cast<uint64_t>(n), sizeof(Complex));
    if (split)
        split->execute(fftin, fftout);
    else
        X(execute)(plan);
    packAndTransform.end();
    print_time(steps.firstLabel, start, stageClock());
    std::fflush(stdout);

    start = stageClock();
    // The members' moments over the n elements, then the separation over
    // the pairs, about n/2 of them.
    progress::Stage separation(steps.secondLabel, n + n / 2);
    // With a base name the two transforms are separated straight into
    // their new files (no copy is written afterwards); the packed input is
    // not needed any more, and its pages go first, so that three arrays at
    // most are resident.  Without one they go to fftout and fftin.
    Complex *A = fftout, *B = fftin;
    if (basename) {
        releasePages(fftin, static_cast<uint64_t>(n), sizeof(Complex));
        const NewArrayFile members[] = {{steps.firstSuffix, fdFirst, &A}, {steps.secondSuffix, fdSecond, &B}};
        if (Status s = createArrayFiles(basename, members, n); !s) return s;
    }
    // The members' moments come from fftout before the separation, and
    // the separation applies the correction as it stores them: one pass
    // that reads fftout and one that writes the two transforms.
    const PairCorrection k = solvePairCorrection(expected, separatedMoments(fftout, n, steps.symmetry, c, even), c);
    const MemberCorrection correction(k, c, steps.shift);
    if (!basename) {
        separatePair(fftout, A, B, n, steps.symmetry, c, false, &correction);
        separation.end();
        print_time(steps.secondLabel, start, stageClock());
        std::fflush(stdout);
        return {};
    }
    // On one thread the new files are filled by write calls
    // (storage/arraywriter.h), on several through their mappings.
    std::optional<ArrayWriter> toA, toB;
    if (fillByWrites()) {
        std::string nameA, nameB;
        (void)joinFilename(basename, steps.firstSuffix, &nameA);  // both made above
        (void)joinFilename(basename, steps.secondSuffix, &nameB);
        toA.emplace(*fdFirst, nameA, separationBuffer);
        toB.emplace(*fdSecond, nameB, separationBuffer);
    }
    const MemberWriters writers{toA ? &*toA : nullptr, toB ? &*toB : nullptr};
    separatePair(fftout, A, B, n, steps.symmetry, c, true, &correction, toA ? &writers : nullptr);
    separation.end();
    print_time(steps.secondLabel, start, stageClock());
    std::fflush(stdout);
    Status written = toA ? toA->status() : Status{};
    if (written && toB) written = toB->status();
    if (!written) {
        (void)unmap_File2Array(A, static_cast<uint64_t>(n), *fdFirst);
        (void)unmap_File2Array(B, static_cast<uint64_t>(n), *fdSecond);
        return written;
    }

    // The work array is not read again in this half (the separation gave
    // back most of its pages already).
    releasePages(fftout, static_cast<uint64_t>(n), sizeof(Complex));
    const FilledArrayFile members[] = {{steps.firstSuffix, A}, {steps.secondSuffix, B}};
    const Status done = completeArrayFiles(basename, members, n);
    if (!done) {
        (void)unmap_File2Array(A, static_cast<uint64_t>(n), *fdFirst);
        (void)unmap_File2Array(B, static_cast<uint64_t>(n), *fdSecond);
        return done;
    }
    *first = A;
    *second = B;
    return {};
}

// The plan binds both arrays; fftin, its input, is read again to measure
// the transform's gain.
Status fftLGodd(Complex* fftin, Complex* fftout, Plan plan, int64_t n, const char* basename, int* fd,
                Complex** transform, const SplitTransform* split)
{
    return forwardStep("FFT(LGodd)", ARRAY_SUFFIX("-fftLGodd"), fftin, fftout, plan, split, n, basename, fd, transform, false);
}

Status fftAK(Complex* fftin, Complex* fftout, Plan plan, int64_t n, const char* basename, int* fd,
             Complex** transform, const SplitTransform* split)
{
    return forwardStep("FFT(AK)", ARRAY_SUFFIX("-fftAK"), fftin, fftout, plan, split, n, basename, fd, transform, false);
}

Status fftS(Complex* fftin, Complex* fftout, Plan plan, int64_t n, const char* basename, int* fd,
            Complex** transform, const SplitTransform* split)
{
    return forwardStep("Sfft", ARRAY_SUFFIX("-fftS"), fftin, fftout, plan, split, n, basename, fd, transform, true);
}

Status fftLGeven(Complex* fftin, Complex* fftout, Plan plan, int64_t n, const char* basename, int* fd,
                 Complex** transform, const SplitTransform* split)
{
    return forwardStep("LGevenfft", ARRAY_SUFFIX("-fftLGeven"), fftin, fftout, plan, split, n, basename, fd, transform, true);
}

Status fftPackedPair(Pair pair, Complex* z, Complex* spare, Plan plan, const SplitTransform* split, int64_t n,
                     SeparatedInPlace* separated)
{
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
    print_time(steps.firstLabel, start, stageClock());
    std::fflush(stdout);

    start = stageClock();
    const PairCorrection k = solvePairCorrection(expected, separatedMoments(z, order, n, steps.symmetry, c, even), c);
    separateInPlace(z, order, n, steps.symmetry, c, MemberCorrection(k, c, steps.shift), separated);
    print_time(steps.secondLabel, start, stageClock());
    std::fflush(stdout);
    return {};
}
