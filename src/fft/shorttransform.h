// The forward transform of one length L on one thread: a column or a row
// of a split (splittransform.h), or any contiguous sequence of length L.
//
// FFTW's heuristic planner takes Bluestein's algorithm for a prime above
// its codelets and its own Rader plans (107, 113, 127, ..., 337, 491,
// 2381, 6173 ...), and for any length with such a factor: a cyclic
// convolution of a length M >= 2L - 1 with chirps of its own.  Measured in
// the extended build against binary128 on random input, those transforms
// carry a gain common to all outputs of +0.9 to +2.5 eps at 337, 6173,
// 19231 and 25253 (a Bluestein transform of exactly rounded chirps about
// the same), and a common gain moves every logarithm of a result the same
// way.  So no such plan is taken here at any level.  A transform is one of
//
// - FFTW's plan of L, where the plan FFTW makes has no Bluestein step
//   anywhere in it (its printed plan names every step);
// - Rader's algorithm, for a prime L.  With h a generator of the units
//   modulo L, the index walks j = h^b and k = h^-a turn the transform's
//   terms other than x[0] into a cyclic convolution of length L - 1:
//
//     X[h^-a] = x[0] + sum_b x[h^b] w^(h^(b-a)),   w = e^{-2 pi i/L},
//
//   of u[b] = x[h^b] with v[c] = w^(h^-c), which a transform of length
//   L - 1 gives as the inverse transform of U V, V the transform of v
//   divided by L - 1 (made once); X[0] = x[0] + U[0].  The transform of
//   L - 1 is one of these three again (1522 = 2 761: a split whose 761 is
//   Rader's again, of 760).  The inverse is the forward transform read
//   backwards, Y[-a mod m]; where L - 1 is FFTW's, FFTW's backward plan.
//   Rader's algorithm is also taken for every prime L > minRader whose
//   L - 1 has no prime factor above maxFactor, whatever FFTW would do: it
//   then costs 0.37-0.78 of FFTW's plan by FFTW's own count (3329, 1009,
//   491, 2381, 1021, 17), or the same where FFTW takes Rader's algorithm
//   itself (101, 7681, 12289, 40961, 65537), and is as accurate;
// - a split L = a b (splittransform.h has the formula) into b transforms
//   of length a, the twiddles w_L^(j2 k1) from a table of L exactly
//   reduced roots, and a transforms of length b (the rows, the last
//   round); b is the largest prime factor of L, so that the factor FFTW
//   would take by Bluestein's algorithm is a transform of its own.
//
// The order matters.  Rader's X[0] = x[0] + U[0] does not go through the
// kernel and the second transform, so its gain is not that of the other
// outputs (by about twice the gain of the transform of L - 1, an eps or
// two).  As the rows of a split, that one output of each row is the band
// X[k], k < a, of the split's outputs: a fixed share 1/b of the outputs,
// all at the low indexes, where the transforms of the run's smooth
// sequences carry most of their weight.  The correction of the packed
// transforms (paircorrection.h) takes out the gain that weight gives, and
// the band's excess goes into every result that counts the characters
// alike.  At q = 10000139 (n = 401 12469, 12469 = 37 337) rows of 37 and
// columns of 337 left Pi(q,1) 1.76 goals off in the extended build, rows
// of 337 0.17; at 10000189 and 10000261 the longer rows gave 0.18 and
// 0.41 against 0.37 and 0.43.  So the last round is the longest prime.
//
// And X[0] is given the gain of the other outputs: every transform, once
// made, has the others' gain measured on random input (outputgains.h, by
// Parseval's identity in double words) and X[0] multiplied by 1 + the
// difference between that gain and X[0]'s own (a few eps: 131's Rader
// 0.6, 263's 0.9) at every execution.  FFTW's plans need it too, where
// their twiddles and constants lean and X[0] does not (130: 0.18 eps, 3:
// 0.13).  Where X[0]'s own gain follows from the kind it is not measured:
// FFTW's X[0] is a plain sum (its codelets add the inputs, and its
// twiddles at index 0 are exactly 1), of no gain; Rader's X[0] = x[0] +
// U[0] takes U[0] from its transform of L - 1 before that transform's
// matching, so carries that transform's own X[0] gain on a share
// (L - 1)/L of its energy: none, down to FFTW's plain sum.  A split's
// X[0] is its row 0's X[0] of its columns' X[0], untwiddled, each matched
// to its transform's gain: the two gains add.  The matching adds its
// product on average (outputgains.h), so that it gives what it means
// even where that is below half an ulp of X[0].  At q = 1000453 (n = 634 789, 789 = 3 263, Rader's 263 the
// last round) Pi(q,1) went from 1.05 goals to 0.14.  The measurement is
// made once for each length and placement in a process, on 2^13 outputs
// (a few hundredths of an eps of spread), as few rounds of L as make them
// (X[0]'s own gain, one output a round, would want many more): in
// binary128, whose arithmetic is emulated, the rounds are the plan's
// time (2^15 outputs and 8 rounds at every level made the plan of 50001 =
// 21 2381 take 0.3 s, more than a transform).  Rader's kernel is set to
// its known modulus (raderkernel.h), so that it adds no gain of its own.
#pragma once

#include "fft/outputgains.h"
#include "precision/profile.h"
#include "type/status.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// e^{-2 pi i r/n}, 0 <= r < n, from twiddle's exact reduction.
void forwardRoot(int64_t r, int64_t n, Real* re, Real* im);

// FFTW's plan of one transform of length L (one thread, FFTW_ESTIMATE)
// takes Bluestein's algorithm at some level.
bool libraryTakesBluestein(int64_t length);

class ShortTransform {
public:
    static constexpr uint64_t maxFactor = 17;
    static constexpr int64_t minRader = 16;

    enum class Kind { library, rader, split };

    // The forward transform of length L >= 1 into *made, for one thread;
    // FFTW's plan (if one is taken) in place if inPlace, out of place
    // otherwise (the other kinds take either).  batch > 1: executeMany
    // also transforms batch neighbouring sequences in one call of the
    // library (see there).  Plans are made here and nowhere else: make is
    // not to run beside another call of FFTW's planner.
    static Status make(int64_t length, bool inPlace, std::unique_ptr<ShortTransform>* made, int64_t batch = 1);

    ShortTransform(const ShortTransform&) = delete;
    ShortTransform& operator=(const ShortTransform&) = delete;
    ~ShortTransform();

    // out = the unnormalised forward DFT of the L elements at in, with
    // scratchElements() elements of scratch (the caller's, one for each
    // thread that executes at the same time: the object itself is only
    // read).  in == out is allowed where the transform was made inPlace,
    // and in != out where it was not (as FFTW's plans); nothing is
    // allocated.
    void execute(const Complex* in, Complex* out, Complex* scratch) const;

    // The same for count neighbouring sequences: out + k L from in + k L,
    // k < count.  A full batch of FFTW's length goes through one plan of
    // all of them, whose loop over the batch runs inside the library, a
    // third cheaper for the split's short columns than one call at a time.
    void executeMany(const Complex* in, Complex* out, int64_t count, Complex* scratch) const;

    int64_t length() const { return length_; }
    int64_t scratchElements() const { return scratch_; }
    Kind kind() const { return kind_; }
    bool rader() const { return kind_ == Kind::rader; }
    // The mean relative gain common to every output (X[0] matched to it).
    Real gain() const { return gain_; }
    // The transform's structure, for tests and the timing notes:
    // "fftw(L)", "rader(L: ...)" or "split(L = a x b: ..., ...)".
    std::string describe() const;

private:
    ShortTransform() = default;
    Status makeLibrary(bool inPlace, int64_t batch, Plan* probe);
    Status makeRader();
    Status makeSplit(int64_t a);
    static Status makeOf(int64_t length, bool inPlace, std::unique_ptr<ShortTransform>* made, int64_t batch,
                         bool measured);
    // measured: false for a transform whose gains nothing reads (Rader's
    // convolution), which then keeps no matching.
    void measure(bool measured);
    // The gain of X[0] before its matching, as the kind makes it (see
    // above).
    Real rawFirstGain() const;
    void executeOnce(const Complex* in, Complex* out, Complex* scratch) const;
    // X[0] given the gain of the other outputs (measure).
    void matchDc(Complex& x0) const { matchFirstOutput(x0, dcCorrection_); }
    void executeRader(const Complex* in, Complex* out, Complex* scratch) const;
    void executeSplit(const Complex* in, Complex* out, Complex* scratch) const;

    int64_t length_ = 0;
    Kind kind_ = Kind::library;
    bool inPlace_ = false;
    // The gain of the outputs other than X[0], and that less the gain of X[0].
    Real gain_ = 0, dcCorrection_ = 0;
    Real rawFirst_ = 0;  // X[0]'s before its matching
    int64_t scratch_ = 0;
    // FFTW's plan of length L, and of batch_ of them (or none).
    Plan plan_ = nullptr;
    Plan batchPlan_ = nullptr;
    int64_t batch_ = 1;
    // Rader's algorithm: the transform of L - 1 (in place), and FFTW's
    // backward plan of L - 1 where that transform is FFTW's.
    std::unique_ptr<ShortTransform> convolution_;
    Plan backward_ = nullptr;
    std::vector<uint32_t> into_, outOf_;  // h^b and h^-b modulo L, b < L - 1
    // The kernel V (Rader's) or the roots w_L^r, r < L (a split's); re
    // and im interleaved.
    std::vector<Real> table_;
    // A split: its columns (length a) and rows (length b), in place.
    std::unique_ptr<ShortTransform> columns_, rows_;
};
