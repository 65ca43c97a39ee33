// The forward transform of length n = n1 n2 in two rounds of short ones.
//
// With j = j1 n2 + j2 and k = k1 + n1 k2 (0 <= j1, k1 < n1, 0 <= j2, k2 < n2),
//
//   X[k1 + n1 k2] = sum_j2 w_n2^(j2 k2) [ w_n^(j2 k1) sum_j1 x[j1 n2 + j2] w_n1^(j1 k1) ],
//
// w_m = e^{-2 pi i/m}: n2 transforms of length n1 (the columns), the
// twiddles w_n^(j2 k1), and n1 transforms of length n2 (the rows).  This is
// the step FFTW takes itself for such an n; taken by hand, each thread
// transforms whole columns and rows of its own, and the only tables are
// the short transforms' (shorttransform.h: FFTW's plans, or Rader's
// kernel for a prime length) and two twiddle tables of about sqrt(n)
// entries each.
// It is also the more accurate where the two differ most: at q =
// 100000007 (n = 491 101833) the extended build's EK - EK+ came out 3.8
// goals off with FFTW's plan of the whole length and 0.012 with this one;
// at n = 5000009 and 10^6 their rms errors against binary128 agree.
// FFTW's plan for the whole length instead computes n twiddles on one
// thread before the first transform (in binary128 in emulated arithmetic,
// the longest wait of a large run) and keeps them, n 32-byte elements, for
// the whole run.
//
// An n with no such split (n prime, or c times a prime p with c < 16) is
// taken by Rader's algorithm instead of FFTW's plan of the whole length,
// which would be Bluestein's (shorttransform.h says what that costs): for
// n = c p, p columns of length c, the twiddles and c rows of length p;
// for a prime p, its cyclic convolution of length p - 1 by the transform
// of that length (this class again: a split, as a rule) and a kernel
// transformed once, or up to maxPadded, where p - 1 would bring Rader's
// levels inside each other, the same convolution zero-padded to a
// 7-smooth length; every step on the run's threads.  As in the short
// transforms, Rader's X[0] is given the gain of the other outputs,
// measured on one random input up to maxPadded and above it by the rule
// of raderkernel.h (a measurement takes two arrays of n at plan time).  An n below minLength is one short transform
// (shorttransform.h) on one thread.
//
// The twiddles w_n^(j2 k1) come from two short tables (splittwiddles.h).
#pragma once

#include "fft/outputgains.h"
#include "fft/shorttransform.h"
#include "fft/splittwiddles.h"
#include "precision/profile.h"
#include "type/status.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SplitTransform {
public:
    // Transforms shorter than this are not split (one FFTW plan is quick
    // to make for them), nor are lengths whose least factor near sqrt(n)
    // is below minFactor (a split into many tiny transforms would be slow).
    static constexpr int64_t minLength = int64_t{1} << 12;
    static constexpr int64_t minFactor = 16;
    // A length without a split below this is one thread's short transform
    // (shorttransform.h), as are rows of a prime below it, the rows taken
    // in parallel: the threads of Rader's steps and of rows of a prime
    // meet at a barrier several times a transform, and for short lengths
    // nested inside each other (500145 = 15 33343, 33342 = 6 5557, 5556 =
    // 12 463) those barriers, thousands of them, took the time.
    static constexpr int64_t minThreaded = int64_t{1} << 17;
    // The longest row of a prime taken one to a thread, each thread with
    // a few rows of buffer (some 30 MiB at 2^20).
    static constexpr int64_t maxShortRow = int64_t{1} << 20;
    // A prime n up to this whose n - 1 has a prime factor above
    // ShortTransform::maxFactor takes Rader's convolution zero-padded to a
    // 7-smooth length M >= 2 (n - 1) - 1, two FFTW plans of M made of its
    // codelets alone, instead of a transform of n - 1 with further Rader
    // levels inside (166666 = 334 499: 499 and 167 by Rader's again, 1.4
    // times FFTW's own plan of 166667 in the extended build).  Its kernel
    // and work array, 2 M elements (some 34 MB at the bound), are the
    // memory beyond the array.
    static constexpr int64_t maxPadded = int64_t{1} << 18;
    // The same up to this for a run's whole transform where n has no
    // split (a prime n, or the rows of p in n = c p), which keeps a second
    // array and lies outside the memory mode's bound anyway: there the
    // chain of Rader's levels inside each other leaned by a rotation of its
    // own for each input (at q = 10000223, n = 5000111, n - 1 = 10 500011,
    // EK - EK+ came out 0.9 to 1.6 goals off), and one padded convolution
    // (0.23) does not.  Its kernel and work array are some 4 n elements.
    static constexpr int64_t maxPaddedAlone = int64_t{1} << 23;

    // The divisor n1 <= sqrt(n) of n nearest to sqrt(n) when the split is
    // worth making, 0 otherwise.
    static int64_t splitFactor(int64_t n);

    // This transform is the run's for n >= 1: wherever n has a split, and
    // wherever FFTW's plan of the whole length would take Bluestein's
    // algorithm (every n >= minLength without a split, by its prime
    // factor; a shorter one as its plan says).
    static bool takes(int64_t n);

    // The shortest prime long side of a split whose rows go one at a time
    // through Rader's algorithm (longSideByRader).
    static constexpr int64_t longPrimeRow = minThreaded;

    // The split of n has a prime long side n2 >= primeRowsAbove (longPrimeRow
    // but in the tests), whose rows go one at a time through Rader's
    // algorithm on all the threads, in place and out of place alike: the
    // one place where the rows' algorithm is chosen, from n alone, so that
    // both array modes give the same bits.  Out of place the rows take two
    // rows of work (2 n2).
    static bool longSideByRader(int64_t n, int64_t primeRowsAbove = longPrimeRow);

    // An n without a split from minThreaded on that is not prime, n = c p
    // with p its largest prime factor, is taken as c rows of length p (the
    // rows of a prime): p, and 0 for any other n.
    static int64_t primeRowLength(int64_t n);
    // Those rows each through a short transform of p on one thread (p
    // below minThreaded, or below maxShortRow with 8 rows or more);
    // otherwise each row in turn through the transform of p, made alone,
    // on all the threads.
    static bool shortPrimeRows(int64_t n);

    // The columns a split of n (or the rows of a prime) gathers and
    // transforms together, 1 for any other n: a batch of FFTW's plan of
    // that many, whose last bits differ from one column at a time, so that
    // a transform spread over processes takes the same.  The one place
    // where the width is chosen.
    static int64_t columnWidth(int64_t n, int64_t primeRowsAbove = longPrimeRow);

    // The elements of the arrays of length about n that the transform of
    // n keeps besides its threads' buffers: Rader's kernel and work array
    // (2 (n - 1), or 2 M zero-padded) for a prime n, two rows (2 p) for
    // rows of p, and those of the transforms inside (a long prime side's
    // own, without the rows of work out of place).
    // alone: for a run's whole transform (make's alone).
    static int64_t workElements(int64_t n, bool alone = false);

    // The transform of length n >= 1 into *made, run by a team of
    // `threads` threads (the run's count), each with a gathering buffer of
    // its own made here.  inPlace: for executeInPlace (and inverseInPlace)
    // alone where the kind allows it (inPlace() says), a split's buffers
    // then holding a batch of columns and their transforms only.
    // primeRowsAbove: as for longSideByRader.
    // alone: the run's whole transform (maxPaddedAlone).
    static Status make(int64_t n, int threads, std::unique_ptr<SplitTransform>* made, bool inPlace = false,
                       int64_t primeRowsAbove = longPrimeRow, bool alone = false);

    // Rader's transform of one prime L on its own, for rows of length L
    // held elsewhere (one process's rows of a transform spread over many):
    // made once, then each row in place, in natural order, with every
    // thread on it: the transform a split's long prime side takes.
    // primeRowsAbove: for the transform of L - 1 inside (longSideByRader).
    static Status makePrimeRows(int64_t L, int threads, std::shared_ptr<const SplitTransform>* made,
                                int64_t primeRowsAbove = longPrimeRow);
    // Rader's algorithm of the prime L takes the convolution zero-padded
    // (maxPadded; alone: maxPaddedAlone) rather than by a transform of
    // L - 1.
    static bool padsRader(int64_t L, bool alone = false);
    static void executePrimeRow(const SplitTransform& rows, Complex* row) { rows.executeInPlace(row); }

    // Columns (rows) gathered and transformed together for rows of length
    // n2: neighbours enough to fill cache lines, few enough that a batch
    // stays in cache.  The column batches start at multiples of it.
    static int64_t batchWidth(int64_t n2);

    SplitTransform(const SplitTransform&) = delete;
    SplitTransform& operator=(const SplitTransform&) = delete;
    ~SplitTransform();

    // out = the unnormalised forward DFT of in (out != in; in is left as
    // it is), on the transform's team of threads.
    void execute(const Complex* in, Complex* out) const;

    // Made for executeInPlace: a split (its rows the last round) or
    // Rader's algorithm of a prime n.  Rows of a prime and a single short
    // transform are taken out of place, into a second array.
    bool inPlace() const { return inPlace_; }
    // z = the forward DFT of z, in the split's own order: X[k1 + n1 k2]
    // at z[k1 n2 + k2] (natural order for Rader's, n1 = 1).  Each column
    // is gathered, transformed, twiddled and put back where it was read,
    // and each row (then contiguous) is transformed where it lies by the
    // same short transform as execute's: no second array, and the same
    // bits as execute for every element.  Rader's walks read the whole of
    // z into its work array before the first output is written.
    void executeInPlace(Complex* z) const;
    // Its inverse: z in the split's order back to natural order, times n
    // (the unnormalised inverse DFT), as forward transforms of conjugates.
    void inverseInPlace(Complex* z) const;

    // The progress units execute counts (parallel/progress.h): each
    // element transformed in a column or a row counts the bits of that
    // length, a rough measure of the work of a short transform per element,
    // so that the share done follows the time spent; a transform inside
    // (Rader's convolution, rows of a prime) counts its own.
    int64_t progressUnits() const;

    int64_t n1() const { return n1_; }
    // A split whose long prime side goes through Rader's transform a row
    // at a time (longSideByRader).
    bool primeRows() const { return kind_ == Kind::split && inner_ != nullptr; }
    int64_t n2() const { return n2_; }
    // The mean relative gain common to every output (shorttransform.h).
    Real gain() const { return gain_; }
    // What X[0] of Rader's algorithm is given to match that gain (0 for
    // the other kinds).
    Real dcCorrection() const { return dcCorrection_; }
    // For tests and the timing notes: "split(n = n1 x n2: columns, rows)",
    // "rader(n: convolution)", "rows(n = c x p: columns, rows)" or
    // "short(...)".
    std::string describe() const;

private:
    enum class Kind { split, rader, primeRows, single };
    SplitTransform() = default;
    // The bits of length - 1: 10 for 528 and for 947.
    static int64_t bits(int64_t length)
    {
        int64_t b = 0;
        while ((length - 1) >> b) ++b;
        return b;
    }
    // Rader's transform of the prime p, whatever its length.
    static Status makePrime(int64_t p, int threads, std::unique_ptr<SplitTransform>* made,
                            int64_t primeRowsAbove = longPrimeRow);
    Status makeSplit(int64_t n1, bool inPlace, int64_t primeRowsAbove);
    Status makeRader();
    bool alone_ = false;  // made alone (maxPaddedAlone)
    int64_t primeRowsAbove_ = longPrimeRow;  // Rader's transform of n - 1 inside
    Status makePaddedRader();
    Status makeRowsOfPrime(int64_t p);
    Status makeColumns(int64_t n1, int64_t n2, bool withRows, int64_t primeRowsAbove, bool inPlace = false);
    Status makeBuffers(int count, int64_t elements);
    // The columns j2 < n2 of length n1 (the first round), twiddled.
    void columns(const Complex* in, Complex* out) const;
    void executeRader(const Complex* in, Complex* out) const;
    void executePaddedRader(const Complex* in, Complex* out) const;
    // X[0] given the gain of the other outputs.
    void matchDc(Complex& x0) const { matchFirstOutput(x0, dcCorrection_); }

    Kind kind_ = Kind::split;
    bool inPlace_ = false;
    int threads_ = 1;  // the team that runs it
    int64_t n_ = 0, n1_ = 0, n2_ = 0;
    int64_t width_ = 1;  // columns (rows) gathered and transformed together
    std::unique_ptr<ShortTransform> columns_, rows_;
    int64_t scratch_ = 0;  // elements of a buffer past its batch: the short transforms' scratch
    std::unique_ptr<SplitTwiddles> twiddles_;  // a split's, or rows of a prime's
    std::vector<Complex*> buffers_;  // one per thread; a split's in place: 2 width_ n1 + scratch_
    // Rader's algorithm (a prime n): the convolution's transform, its
    // kernel V and a generator h of the units modulo n; or the rows of
    // length p (n = c p), through the transform of p; or, in place, a
    // split's prime long side from minThreaded on, by Rader's of it a row
    // at a time.  work_ holds n elements (Rader's) or two rows.
    std::unique_ptr<SplitTransform> inner_;
    Complex* kernel_ = nullptr;
    Complex* work_ = nullptr;
    int64_t generator_ = 0, inverseGenerator_ = 0;
    // Rader's convolution zero-padded to a smooth length: that length, and
    // FFTW's plans of it (forward and backward, in place in work_).
    int64_t padded_ = 0;
    Plan forward_ = nullptr, backward_ = nullptr;
    Real gain_ = 0, dcCorrection_ = 0;
};
