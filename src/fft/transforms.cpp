// FFT work arrays, plans with their wisdom files, and the transform steps.
//
// Every transform is a one-dimensional complex DFT of length n, out of
// place from fftin to fftout and unnormalised: the forward plan computes
// X_k = sum_j x_j e^{-2 pi i jk/n}, the inverse plan the same with +i, so
// inverse(forward(x)) = n x.  The work arrays are shared mappings of array
// files, so a transform needs 2 n 32 bytes of file space rather than memory.
//
// Plans are made by heuristics alone (FFTW_ESTIMATE): the planner never
// runs trial transforms over the arrays, and planning is cheap enough that
// each phase plans once.  Wisdom is still read and, when no readable file
// was there, written, one file per build and direction.  A run with several
// threads plans for that many (see compute/threads.h); FFTW keeps the plans
// of each thread count apart within one wisdom file.
//
// The forward phase of a half makes one transform for its two sequences
// (fftPair): the transform is linear, and the symmetry every member has
// lets the two be told apart afterwards, so a half costs one transform
// and two passes over the arrays instead of two transforms.
#include "fft/transforms.h"

#include "fft/gain.h"
#include "fft/paircorrection.h"

#include "parallel/threads.h"
#include "storage/mmap.h"
#include "type/type.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// A work array of n Complex over the new, empty file basename + suffix.
Status mkWorkArray(const char* who, int64_t n, const char* basename, const char* suffix, int* fd, Complex** array)
{
    *fd = -1;
    *array = nullptr;
    std::string name;
    Status made = joinFilename(basename ? basename : "", suffix, &name);
    void* address = nullptr;
    if (made) made = mapArray(Mapping::Created, name.c_str(), static_cast<uint64_t>(n), sizeof(Complex), fd, &address);
    // Without a name (too long) nothing was opened; the line still shows
    // which file was meant.
    if (!made)
        return joined(made, failure("%s: unable to map file(%s%s)\n", who, basename ? basename : "", suffix));
    *array = static_cast<Complex*>(address);
    return {};
}

// What distinguishes the two plans.
struct Direction {
    int sign;
    const char* wisdomFile;  // "<stem>.txt"
    const char* failure;
    const char* timeLabel;
};

const Direction forward{FFTW_FORWARD, prof::forwardWisdom, "plan creation failed\n", "Plan generation"};
const Direction inverse{FFTW_BACKWARD, prof::inverseWisdom, "inverse plan creation failed\n",
                        "Inverse plan generation time"};

// The wisdom file's name without ".txt", as the messages show it.
int stemLength(const char* file) { return static_cast<int>(std::strlen(file)) - 4; }

// Runs make(), which makes the plans of direction d, through that
// direction's wisdom file, without printing: the lines the planner has to
// say go to *said and its start and end times to *start and *end.
template <class Make>
Status planQuietly(const Direction& d, Make make, std::string* said, double* start, double* end)
{
    *start = stageClock();
    const int stem = stemLength(d.wisdomFile);
    char line[320];
    const bool found = X(import_wisdom_from_filename)(d.wisdomFile);
    std::snprintf(line, sizeof line, found ? "*** Reading %.*s \n" : "*** Generating %.*s \n", stem, d.wisdomFile);
    *said += line;
    if (Status s = make(); !s) return s;
    // Only a run that found no readable file writes one, so a good file is
    // never rewritten and a damaged one is replaced.
    if (!found) {
        std::snprintf(line, sizeof line, "***  Saving %s \n", d.wisdomFile);
        *said += line;
        X(export_wisdom_to_filename)(d.wisdomFile);
    }
    *end = stageClock();
    return {};
}

// The plan of direction d from fftin to fftout, made without printing.
Status planQuietly(const Direction& d, Complex* fftin, Complex* fftout, int64_t n, Plan* made, std::string* said,
                   double* start, double* end)
{
    *made = nullptr;
    if (fftin == fftout) {
        // The plans are out of place: the same array on both sides would be
        // planned as an in-place transform the rest of the run does not expect.
        return Status::failure("*************************************************\n"
                               "*** ERROR: fftin == fftout. FFT in not INPLACE. *\n"
                               "*************************************************\n");
    }
    return planQuietly(
        d,
        [&]() -> Status {
            // One transform dimension (n, stride 1 in, stride 1 out) and one
            // loop of a single transform.
            X(iodim64) dim{n, 1, 1};
            X(iodim64) loop{1, 1, 1};
            *made = X(plan_guru64_dft)(1, &dim, 1, &loop, fftin, fftout, d.sign, FFTW_ESTIMATE);
            return *made ? Status{} : Status::failure(d.failure);
        },
        said, start, end);
}

// Prints what the planner said and, once it succeeded, the plan's time.
Status sayPlanned(const Direction& d, const Status& planned, const std::string& said, double start, double end)
{
    std::fputs(said.c_str(), stderr);
    if (!planned) return planned;
    print_time(d.timeLabel, start, end);
    return {};
}

Status makePlan(const Direction& d, Complex* fftin, Complex* fftout, int64_t n, Plan* made)
{
    std::string said;
    double start = 0, end = 0;
    const Status planned = planQuietly(d, fftin, fftout, n, made, &said, &start, &end);
    return sayPlanned(d, planned, said, start, end);
}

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
    if (split)
        split->execute(fftin, fftout);
    else
        X(execute)(plan);
    applyGain(fftout, n, gainCorrection(fftin, fftout, n, even));
    print_time(label, start, stageClock());
    std::fflush(stdout);
    if (!basename) return {};
    void* address = nullptr;
    if (Status s = mkmmapcopy(fftout, n, sizeof(Complex), basename, suffix, 'r', fd, &address); !s) return s;
    *transform = static_cast<Complex*>(address);
    return {};
}

// Elements per stretch: a block of the threaded loops taken in pieces of
// 128 KiB, after each of which a pass that releases what it has read
// gives its pages back (and a pass that fills a new file writes them).
constexpr int64_t stretchLength = pairStretch;

// Calls body(begin, end) for every stretch [begin, end) of every block of
// [0, n) (compute/threads.h): the same elements on the same threads as
// forEachBlock, in pieces.
template <class Body>
void forEachStretch(int64_t n, Body body)
{
    forEachBlock(n, [&](int64_t, int64_t begin, int64_t end) {
        for (int64_t from = begin; from < end; from += stretchLength)
            body(from, from + stretchLength < end ? from + stretchLength : end);
    });
}

// The partner of index j under the pair's symmetry.
int64_t partner(int64_t j, int64_t n, Symmetry symmetry)
{
    // (n - j) mod n without a division: this runs once an element.
    return symmetry == Symmetry::Twisted ? n - 1 - j : (j == 0 ? 0 : n - j);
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

Real pairScale(const PairMoments& members)
{
    // The squares |a - shift b|^2 = P and |b|^2 from the exact moments
    // (only the exponent matters); the second member is made the larger on
    // purpose: with the two balanced, the rotation of the packed transform
    // could not be measured (paircorrection.h), and a factor of 2 to 8 in
    // power costs the first member's elements at most 1.6 times their
    // random error.  A zero member leaves c = 1.
    const double sa = static_cast<double>(members.squaresA.hi), sb = static_cast<double>(members.squaresB.hi);
    if (!(sa > 0 && sb > 0) || !std::isfinite(sa) || !std::isfinite(sb)) return 1;
    // 2k - log2(P / |b|^2) in [1, 3); kept well inside the exponent range
    // of either build.
    long k = static_cast<long>(std::ceil(0.5 * (1 + std::log2(sa) - std::log2(sb))));
    if (k > 512) k = 512;
    if (k < -512) k = -512;
    Real c = 1;
    for (; k > 0; --k) c *= 2;
    for (; k < 0; ++k) c *= RL(0.5);
    return c;
}

void packPair(Complex* z, const Complex* a, const Complex* b, int64_t n, Symmetry symmetry, Real c, Real shift,
              bool releaseMembers, ArrayWriter* into)
{
    // Where a stretch goes: z itself, or the writer's buffer, written out
    // once the stretch is packed (its elements of b, when b is z, are read
    // before).
    const auto place = [&](int64_t begin) { return into ? into->buffer() : z + begin; };
    const auto done = [&](Complex* out, int64_t begin, int64_t end) {
        if (into) into->write(out, begin, end - begin);
    };
    // The members' pages of each stretch of a block, once it is packed: z
    // grows as a and b shrink, and the three never count in full together
    // (nor do the blocks in flight on many threads count much).
    const auto release = [&](int64_t begin, int64_t end) {
        if (!releaseMembers) return;
        releaseWholePages(const_cast<Complex*>(a + begin), const_cast<Complex*>(a + end));
        if (b != z) releaseWholePages(const_cast<Complex*>(b + begin), const_cast<Complex*>(b + end));
    };
    if (symmetry == Symmetry::Real) {
        // Each member is real: z = (a - shift b) + i c b is (a - shift b, c b),
        // and the multiplication by the power of two c is exact.  An
        // imaginary part a member might carry is not part of a real sequence
        // and is left out.
        forEachStretch(n, [&](int64_t begin, int64_t end) {
            Complex* out = place(begin);
            for (int64_t m = begin; m < end; ++m) {
                const Real bm = b[m][0], am = a[m][0];
                out[m - begin][1] = c * bm;
                out[m - begin][0] = am - shift * bm;
            }
            done(out, begin, end);
            release(begin, end);
        });
        return;
    }
    // Each member is u_m w_m with u_m real and w_m = e^{-i pi m/n}, as the
    // makers store it (their twiddles are the correctly rounded ones), and
    // the pair goes in as z = (a - shift b) + i c b, with the roundings of
    // the shift and the addition.  Taking the real factors back out and
    // twiddling again would only add the rounding of another twiddle.
    forEachStretch(n, [&](int64_t begin, int64_t end) {
        Complex* out = place(begin);
        for (int64_t m = begin; m < end; ++m) {
            const Real br = b[m][0], bi = b[m][1], ar = a[m][0], ai = a[m][1];
            out[m - begin][0] = (ar - shift * br) - c * bi;
            out[m - begin][1] = (ai - shift * bi) + c * br;
        }
        done(out, begin, end);
        release(begin, end);
    });
}

namespace {

// The separated members at j and its partner p != j:
//   A[j] = (Z[j] + conj Z[p]) / 2,   B[j] = (Z[j] - conj Z[p]) / (2 i c),
// and A[p], B[p] their conjugates; an index that is its own partner gives
// a real A[j] = Re Z[j] and B[j] = Im Z[j] / c.  1/(2c) is a power of two:
// no rounding beyond the one addition.
struct Separation {
    explicit Separation(Real c) : reciprocal(RL(1.0) / c), h(RL(0.5) * reciprocal) {}
    void at(const Complex* Z, int64_t j, int64_t p, Real* a, Real* b) const
    {
        const Real xr = Z[j][0], xi = Z[j][1];
        if (p == j) {
            a[0] = xr;
            a[1] = 0;
            b[0] = xi * reciprocal;
            b[1] = 0;
            return;
        }
        const Real yr = Z[p][0], yi = Z[p][1];
        a[0] = RL(0.5) * (xr + yr);
        a[1] = RL(0.5) * (xi - yi);
        b[0] = h * (xi + yi);
        b[1] = h * (yr - xr);
    }
    Real reciprocal, h;
};

// The conjugate pairs (j, partner(j)) counted by their smaller index.
int64_t pairCount(int64_t n, Symmetry symmetry) { return symmetry == Symmetry::Twisted ? (n + 1) / 2 : n / 2 + 1; }

}  // namespace

PairMoments separatedMoments(const Complex* Z, int64_t n, Symmetry symmetry, Real c, bool withoutMean)
{
    // Each pair's two elements have the same three terms (conjugates):
    // counted twice, which is exact.  Element 0 of a real pair is its own
    // partner, and the only one left out without the mean.
    const Separation sep(c);
    return sumMoments(withoutMean ? 1 : 0, pairCount(n, symmetry), [&](int64_t j, Real* sa, Real* sb, Real* cr) {
        const int64_t p = partner(j, n, symmetry);
        Real a[2], b[2];
        sep.at(Z, j, p, a, b);
        const Real weight = p == j ? 1 : 2;
        *sa = weight * (a[0] * a[0] + a[1] * a[1]);
        *sb = weight * (b[0] * b[0] + b[1] * b[1]);
        *cr = weight * (a[0] * b[0] + a[1] * b[1]);
    });
}

void separatePair(const Complex* Z, Complex* A, Complex* B, int64_t n, Symmetry symmetry, Real c, bool releaseZ,
                  const MemberCorrection* correction, const MemberWriters* writers)
{
    // Each pair (j, p) is handled once, by its smaller index, so blocks
    // touch disjoint elements, and both of its elements are read before any
    // is written (A may be Z itself).  The correction is applied to the
    // elements at j, and those at p are their conjugates: the stored
    // transforms keep the exact symmetry of a real (or twisted real)
    // sequence's, which the result scans rely on to visit each conjugate
    // pair of characters once.
    const Separation sep(c);
    forEachStretch(pairCount(n, symmetry), [&](int64_t begin, int64_t end) {
        // The stretch's elements j and their partners p != j, which run
        // down from that of the first j that is not its own partner (0 is,
        // in a real pair) and lie above the stretch: [high, highest].
        const int64_t first = symmetry == Symmetry::Real && begin == 0 ? 1 : begin;
        const int64_t lowest = partner(end - 1, n, symmetry), highest = partner(first, n, symmetry);
        const int64_t high = lowest > end ? lowest : end;
        const int64_t partners = first < end && highest >= high ? highest - high + 1 : 0;
        // Where the two ranges go: the mappings themselves, or the writers'
        // buffers (the stretch from the start of each, its partners from
        // the middle), written out when the stretch is done.
        Complex *lowA = A + begin, *lowB = B + begin, *highA = A + high, *highB = B + high;
        if (writers) {
            lowA = writers->a->buffer();
            lowB = writers->b->buffer();
            highA = lowA + stretchLength;
            highB = lowB + stretchLength;
        }
        for (int64_t j = begin; j < end; ++j) {
            const int64_t p = partner(j, n, symmetry);
            Real a[2], b[2];
            sep.at(Z, j, p, a, b);
            if (correction) correction->apply(a, b, 4 * static_cast<uint64_t>(j));
            Real* x = lowA[j - begin];
            Real* y = lowB[j - begin];
            x[0] = a[0];
            x[1] = a[1];
            y[0] = b[0];
            y[1] = b[1];
            if (p == j) continue;
            x = highA[p - high];
            y = highB[p - high];
            x[0] = a[0];
            x[1] = -a[1];
            y[0] = b[0];
            y[1] = -b[1];
        }
        if (writers) {
            writers->a->write(lowA, begin, end - begin);
            writers->b->write(lowB, begin, end - begin);
            writers->a->write(highA, high, partners);
            writers->b->write(highB, high, partners);
        }
        // Z's elements of this stretch and of their partners are read by no
        // other stretch: their pages go now, so that Z shrinks as A and B
        // grow and the three never count in full together.
        if (releaseZ) {
            Complex* z = const_cast<Complex*>(Z);
            releaseWholePages(z + begin, z + end);
            if (first < end && lowest <= highest) releaseWholePages(z + lowest, z + highest + 1);
        }
    });
}

Status fftPair(Pair pair, Complex* fftin, int fdIn, Complex* fftout, Plan plan, const SplitTransform* split,
               int64_t n, const Complex* firstSequence, const Complex* secondSequence, const char* basename,
               Complex** first, int* fdFirst, Complex** second, int* fdSecond)
{
    const PairSteps& steps = pair == Pair::Odd ? oddPair : evenPair;
    *first = *second = nullptr;
    double start = stageClock();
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
    print_time(steps.firstLabel, start, stageClock());
    std::fflush(stdout);

    start = stageClock();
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

Status mkfftin(int64_t n, const char* basename, int* fd, Complex** array)
{
    return mkWorkArray("mkfftin()", n, basename, ARRAY_SUFFIX("-IN"), fd, array);
}

Status mkfftout(int64_t n, const char* basename, int* fd, Complex** array)
{
    return mkWorkArray("mkfftout()", n, basename, ARRAY_SUFFIX("-OUT"), fd, array);
}

Status mkfftinverse(int64_t n, const char* basename, int* fd, Complex** array)
{
    return mkWorkArray("mkfftinverse()", n, basename, ARRAY_SUFFIX("-INVERSE"), fd, array);
}

Status mkplan(Complex* fftin, Complex* fftout, int64_t n, Plan* plan) { return makePlan(forward, fftin, fftout, n, plan); }

Status mkinverseplan(Complex* fftin, Complex* fftout, int64_t n, Plan* plan)
{
    return makePlan(inverse, fftin, fftout, n, plan);
}

Status mksplit(int64_t n, std::unique_ptr<SplitTransform>* split)
{
    std::string said;
    double start = 0, end = 0;
    const Status made = planQuietly(
        forward, [&] { return SplitTransform::make(n, split); }, &said, &start, &end);
    return sayPlanned(forward, made, said, start, end);
}

void PendingPlan::start(Complex* fftin, Complex* fftout, int64_t n)
{
    started_ = true;
    // FFTW_ESTIMATE neither reads nor writes the arrays, so the makers may
    // fill them meanwhile; nothing else in a run calls the planner.
    thread_ = std::thread([this, fftin, fftout, n] {
        status_ = planQuietly(forward, fftin, fftout, n, &plan_, &said_, &start_, &end_);
    });
}

Status PendingPlan::take(Plan* plan)
{
    if (!started_) return {};
    started_ = false;
    thread_.join();
    if (Status s = sayPlanned(forward, status_, said_, start_, end_); !s) return s;
    *plan = plan_;
    plan_ = nullptr;
    return {};
}

void PendingPlan::discard()
{
    if (!started_) return;
    started_ = false;
    thread_.join();
    if (plan_) X(destroy_plan)(plan_);
    plan_ = nullptr;
}

PendingPlan::~PendingPlan() { discard(); }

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

// The saved forward transform divided by n, transformed back with the
// unnormalised inverse plan, is the sequence again up to rounding.
Status fft_INV(Complex* fftin, Complex* fftout, Plan plan, int64_t n, const char* basename, const char* source,
               const char* result, int* fd)
{
    double start = stageClock();
    if (Status s = copyAndNormalizeFFTFileInMappedFile(fftin, n, sizeof(Complex), basename, source); !s) return s;
    print_time("FFT_INV(): Initial copy and normalization time\n", start, stageClock());

    char label[64];
    std::snprintf(label, sizeof label, "FFT_INV(): %s inverse plan execute time", prof::fftwVariant);
    start = stageClock();
    X(execute)(plan);
    print_time(label, start, stageClock());
    std::fflush(stdout);

    start = stageClock();
    void* none = nullptr;
    if (Status s = mkmmapcopy(fftout, n, sizeof(Complex), basename, result, '-', fd, &none); !s) return s;
    print_time("FFT_INV(): Result copy", start, stageClock());
    return {};
}
