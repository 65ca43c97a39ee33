// One short forward transform of a split (splittransform.h): a column or
// a row, of length L.
//
// FFTW's heuristic planner takes Bluestein's algorithm for a prime L: a
// cyclic convolution of a length M >= 2L - 1 (4800 for L = 2381), two
// transforms of length M and the chirps.  Rader's algorithm takes one of
// length L - 1 instead.  With h a generator of the units modulo L, the
// index walks j = h^b and k = h^-a turn the transform's terms other than
// x[0] into a cyclic convolution of length L - 1:
//
//   X[h^-a] = x[0] + sum_b x[h^b] w^(h^(b-a)),   w = e^{-2 pi i/L},
//
// of u[b] = x[h^b] with v[c] = w^(h^-c), which FFTW's plans of length
// L - 1 give as the inverse transform of U V, V the transform of v
// divided by L - 1 (made once); X[0] = x[0] + U[0].  Where L - 1 has small
// factors this is about half the work, and as accurate: one transform pair
// with exact twiddles
// against another.  Where L - 1 has a large prime factor of its own, it
// costs more (1523 = 2 * 761 + 1: twice as much), and it is less accurate
// where a factor of L - 1 has no FFTW codelet and goes through FFTW's
// generic transform of quadratic cost and error (measured in the extended
// build, rms errors against binary128: 4243 = 2 3 7 101 + 1, 6.7 eps
// against FFTW's 4.7; 2381, 3329 = 2^8 13 + 1 and 491, 4.2, 4.5 and 3.8
// eps against 4.5, 5.0 and 4.2).  So Rader's algorithm is taken for a
// prime L > minRader (the primes up to 13 have codelets of their own)
// whose L - 1 has no prime factor above maxFactor.  By FFTW's own count of
// operations it then costs 0.37-0.78 of FFTW's plan (3329, 1009, 491,
// 2381, 1021, 17), or the same where FFTW's planner takes Rader's algorithm
// itself (1.00-1.03: 101, 7681, 12289, 40961, 65537).
#pragma once

#include "precision/profile.h"
#include "type/status.h"

#include <cstdint>
#include <memory>
#include <vector>

// e^{-2 pi i r/n}, 0 <= r < n, from twiddle's exact reduction.
void forwardRoot(int64_t r, int64_t n, Real* re, Real* im);

class ShortTransform {
public:
    static constexpr uint64_t maxFactor = 17;
    static constexpr int64_t minRader = 16;

    // The forward transform of length L >= 1 into *made, made for one
    // thread; in place (in == out) if inPlace, out of place otherwise.
    // batch > 1: executeMany also transforms batch neighbouring sequences
    // in one call of the library (see there).
    static Status make(int64_t length, bool inPlace, std::unique_ptr<ShortTransform>* made, int64_t batch = 1);

    ShortTransform(const ShortTransform&) = delete;
    ShortTransform& operator=(const ShortTransform&) = delete;
    ~ShortTransform();

    // out = the unnormalised forward DFT of in, with scratchElements()
    // elements of scratch (the caller's, one per thread).
    void execute(const Complex* in, Complex* out, Complex* scratch) const;

    // The same for count neighbouring sequences: out + k L from in + k L,
    // k < count.  A full batch of FFTW's length goes through one plan of
    // all of them, whose loop over the batch runs inside the library, a
    // third cheaper for the split's short columns than one call at a time.
    void executeMany(const Complex* in, Complex* out, int64_t count, Complex* scratch) const;

    int64_t scratchElements() const { return rader_ ? length_ - 1 : 0; }
    // Rader's algorithm was taken (for tests and the timing notes).
    bool rader() const { return rader_; }

private:
    ShortTransform() = default;

    int64_t length_ = 0;
    bool rader_ = false;
    Plan plan_ = nullptr;                 // FFTW's plan of length L
    Plan batchPlan_ = nullptr;            // and of batch_ of them, or none
    int64_t batch_ = 1;
    Plan forward_ = nullptr, backward_ = nullptr;  // in place, length L - 1
    std::vector<uint32_t> into_, outOf_;  // h^b and h^-b modulo L, b < L - 1
    std::vector<Real> kernel_;            // V, re and im interleaved
};
