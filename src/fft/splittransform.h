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
// The twiddles w_n^(j2 k1) come from two short tables (splittwiddles.h).
#pragma once

#include "fft/shorttransform.h"
#include "fft/splittwiddles.h"
#include "precision/profile.h"
#include "type/status.h"

#include <cstdint>
#include <memory>
#include <vector>

class SplitTransform {
public:
    // Transforms shorter than this are not split (one FFTW plan is quick
    // to make for them), nor are lengths whose least factor near sqrt(n)
    // is below minFactor (a split into many tiny transforms would be slow).
    static constexpr int64_t minLength = int64_t{1} << 12;
    static constexpr int64_t minFactor = 16;
    // The rows of a transform whose long side n2 is a prime above this
    // are transformed one at a time, every thread on each, by Rader's
    // algorithm with a split transform of n2 - 1 (PrimeRows): FFTW's plan
    // of such a length (Bluestein's, several arrays of twice its length)
    // and one per thread would each want more memory than the array, and
    // Bluestein's convolution is the less accurate of the two.
    static constexpr int64_t longPrimeRow = int64_t{1} << 16;

    // The divisor n1 <= sqrt(n) of n nearest to sqrt(n) when the split is
    // worth making, 0 otherwise.
    static int64_t splitFactor(int64_t n);

    // The split of n takes PrimeRows for its rows (see longPrimeRow), in
    // place and out of place alike: the one place where the rows'
    // algorithm is chosen, from n alone.
    static bool longSideByRader(int64_t n, int64_t primeRowsAbove = longPrimeRow);

    // The transform of length n into *made (n must have a split factor),
    // run by a team of `threads` threads (the run's count), each with a
    // gathering buffer of its own made here.  inPlace: for executeInPlace
    // (and inverseInPlace) alone, whose buffers are the columns' only.
    // primeRowsAbove: the shortest prime long side that PrimeRows takes
    // (longPrimeRow but in the tests).
    static Status make(int64_t n, int threads, std::unique_ptr<SplitTransform>* made, bool inPlace = false,
                       int64_t primeRowsAbove = longPrimeRow);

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

    // z = the forward DFT of z, in the split's own order: X[k1 + n1 k2]
    // at z[k1 n2 + k2].  Each column is gathered, transformed, twiddled and
    // put back where it was read, and each row (then contiguous) is
    // transformed where it lies: no second array, and the same bits as
    // execute for every element.
    void executeInPlace(Complex* z) const;
    // Its inverse: z in the split's order back to natural order, times n
    // (the unnormalised inverse DFT): the rows, the conjugate twiddles and
    // the columns.
    void inverseInPlace(Complex* z) const;

    // The long prime rows go through PrimeRows (for the tests).
    bool primeRows() const { return primeRows_ != nullptr; }
    // The progress units execute counts (parallel/progress.h): each
    // element transformed in a column or a row counts the bits of that
    // length, a rough measure of the work of a short transform per element,
    // so that the share done follows the time spent.
    int64_t progressUnits() const { return n_ * (bits(n1_) + bits(n2_)); }

    int64_t n1() const { return n1_; }
    int64_t n2() const { return n2_; }

    // Rader's transform of one long prime row (see longPrimeRow).
    class PrimeRows;
    // The same on its own, for rows of length L held elsewhere (one
    // process's rows of a transform spread over many): made once, then
    // each row in place, in natural order, with every thread on it.
    static Status makePrimeRows(int64_t L, int threads, std::shared_ptr<const PrimeRows>* made);
    static void executePrimeRow(const PrimeRows& rows, Complex* row);

private:
    explicit SplitTransform(int64_t n) : twiddles_(n) {}
    // The bits of length - 1: 10 for 528 and for 947.
    static int64_t bits(int64_t length)
    {
        int64_t b = 0;
        while ((length - 1) >> b) ++b;
        return b;
    }

    int64_t n_ = 0, n1_ = 0, n2_ = 0;
    int64_t width_ = 1;  // columns (rows) gathered and transformed together
    std::unique_ptr<ShortTransform> columns_, rows_;
    int64_t scratch_ = 0;  // elements of a buffer past its batch: the short transforms' scratch
    SplitTwiddles twiddles_;
    std::shared_ptr<const PrimeRows> primeRows_;  // or none: rows_ on each thread
    bool inPlace_ = false;
    std::vector<Complex*> buffers_;  // one per thread: width_ * n2 + scratch_ elements, or 2 width_ n1 + scratch_ in place
};
