// The four input sequences of the transforms.
//
// With g a primitive root modulo the prime q, the residues e_m = g^m mod q
// run through 1 ... q-1 for m = 0 ... q-2, and x_m = e_m / q.  Because
// g^n = -1 (mod q) for n = (q-1)/2, x_{m+n} = 1 - x_m.  For a function f on
// (0, 1) the length-(q-1) DFT of f(x_m) is the character sum
// sum_a conj(chi_k(a)) f(a/q), chi_k(g) = exp(2 pi i k/(q-1)).  One radix-2
// decimation-in-frequency stage splits it into two length-n transforms:
//
//   odd k = 2j+1:   DFT_n of (f(x_m) - f(1-x_m)) e^{-i pi m/n},
//   even k = 2j:    DFT_n of  f(x_m) + f(1-x_m).
//
// The odd sequences (LGodd: f = log Gamma, AK: f(x) = x) carry the twiddle
// e^{-i pi m/n}; the even ones (S and LGeven) are already symmetric under
// x <-> 1-x and are real.  Only the first half of the walk is ever visited.
//
// Every element is a function of m alone, so the index range is cut into
// blocks of a fixed length and the blocks are filled in parallel: the
// residue at a block's start is g^m0 mod q by binary powering, and within a
// block the residues are stepped by one multiplication and one remainder.
// The twiddle angle is reduced exactly from m (never accumulated), and
// every argument near 1 is formed from min(e, q - e), so the bits of each
// element do not depend on the thread count, and no element loses the
// digits that rounding 1 - e/q would cost.
#include "sequences/sequences.h"

#include "parallel/progress.h"
#include "special/twiddletable.h"

#include "storage/arraystore.h"
#include "arith/arith.h"
#include "special/s.h"
#include "special/elementvalues.h"
#include "arith/dword.h"
#include "type/type.h"

#include <cstdio>
#include <optional>

namespace {

// Elements per block of the parallel loops (independent of the thread count).
constexpr int64_t blockLength = 1 << 14;

// Where a maker's elements go: the array itself, or a new file through
// its writer (storage/arraywriter.h).
struct Destination {
    Complex* array;
    ArrayWriter* writer;
};

// Runs a maker's fill over a new array for basename + suffix, timed under
// label: an array file is written block by block (or through its mapping,
// see fillByWrites) and made read-only once complete (no copy is written
// after the fill).
template <class Fill>
Status makeSequence(const RunConfig& run, const char* label, const char* suffix, Array* sequence, Fill fill)
{
    progress::Stage stage(label, run.n);
    if (Status s = newArray(run, suffix, sequence); !s) return s;
    std::optional<ArrayWriter> writer;
    writerFor(*sequence, blockLength, &writer);
    const double start = stageClock();
    fill(writer ? Destination{nullptr, &*writer} : Destination{sequence->data(), nullptr});
    stage.end();
    print_time(label, start, stageClock());
    std::fflush(stdout);
    Status s = writer ? writer->status() : Status{};
    if (s) s = finishArray(run, suffix, *sequence);
    if (!s) (void)sequence->release();
    return s;
}

}  // namespace

namespace {

// Calls f(m, e_m, element) for m = 0 ... n-1 in parallel blocks, element
// the place of element m: in the array, or in the thread's buffer of the
// writer, which writes the block out once it is full.
template <class Visit>
void forEachResidue(int64_t n, int64_t q, int64_t g, const Destination& to, Visit f)
{
    const int64_t blocks = (n + blockLength - 1) / blockLength;
#pragma omp parallel for schedule(dynamic, 1)
    for (int64_t b = 0; b < blocks; ++b) {
        const int64_t m0 = b * blockLength;
        const int64_t m1 = m0 + blockLength < n ? m0 + blockLength : n;
        Complex* place = to.writer ? to.writer->buffer() : to.array + m0;
        int64_t e = lpow_mod(g, m0, q);
        for (int64_t m = m0; m < m1; ++m) {
            f(m, e, place[m - m0]);
            e = (g * e) % q;
        }
        if (to.writer) to.writer->write(place, m0, m1 - m0);
        progress::advance(m1 - m0);
    }
}

// element m = w(e_m) e^{-i pi m/n} for m = 0 ... n-1.
template <class Value>
void fillTwiddled(const Destination& to, int64_t n, int64_t q, int64_t g, Value w)
{
    const TwiddleTable twiddles(n);
    forEachResidue(n, q, g, to, [&](int64_t m, int64_t e, Complex& element) {
        const Real v = w(e);
        Real cs, sn;
        twiddles.at(m, &cs, &sn);
        element[0] = v * cs;
        element[1] = -v * sn;
    });
}

}  // namespace

namespace {

// The real factor of each sequence's element as a function of e = e_m:
// the odd sequences' elements are it times e^{-i pi m/n}, the even ones'
// are it.

// log Gamma(x) - log Gamma(1-x), odd under x <-> 1-x, taken at
// p = min(e, q - e).
auto lgoddValue(int64_t q)
{
    return [q](int64_t e) {
        const bool low = e <= q - e;
        const Real v = logGammaQuotient(low ? e : q - e, q);
        return low ? v : -v;
    };
}

// x - (1 - x) = (2e - q) / q; numerator and q are exact in Real, so one
// correctly rounded division gives the element (a reciprocal of q would
// scale every element by the same rounding error).
auto akValue(int64_t q)
{
    const Real rq = static_cast<Real>(q);
    return [q, rq](int64_t e) { return static_cast<Real>(2 * e - q) / rq; };
}

// S(x) = 2 zeta''(0) - zeta''(0,x) - zeta''(0,1-x) is symmetric: the
// element is real.  The table of s is built (and reported) once, before
// the parallel loop reads it (prepareS).
auto sValue(int64_t q, int bits)
{
    return [q, bits](int64_t e) { return s(bits, 0, e, q); };
}

// log Gamma(x) + log Gamma(1-x) - log pi = -log sin(pi x); the constant
// log pi would only reach the principal character and is left out.
// sin(pi x) = sin(pi p/q), p = min(e, q - e), from the twiddles of q.
auto lgevenValue(const TwiddleTable& sines, int64_t q)
{
    return [&sines, q](int64_t e) { return minusLogSinPi(sines, e <= q - e ? e : q - e); };
}

// element m = (w(e_m), 0).
template <class Value>
void fillReal(const Destination& to, int64_t n, int64_t q, int64_t g, Value w)
{
    forEachResidue(n, q, g, to, [&](int64_t, int64_t e, Complex& element) {
        element[0] = w(e);
        element[1] = 0;
    });
}

// part `part` (0 or 1) of element m = w(e_m), the other part left alone.
template <class Value>
void fillFactor(Complex* z, int part, int64_t n, int64_t q, int64_t g, Value w)
{
    forEachResidue(n, q, g, Destination{z, nullptr},
                   [&](int64_t, int64_t e, Complex& element) { element[part] = w(e); });
}

}  // namespace

Status mkLGodd(const RunConfig& run, Array* sequence)
{
    return makeSequence(run, "LNGammaOdd computation", ARRAY_SUFFIX("-LGodd"), sequence, [&](const Destination& to) {
        fillTwiddled(to, run.n, run.q, run.g, lgoddValue(run.q));
    });
}

Status mkAK(const RunConfig& run, Array* sequence)
{
    return makeSequence(run, "AK computation", ARRAY_SUFFIX("-ak"), sequence,
                        [&](const Destination& to) { fillTwiddled(to, run.n, run.q, run.g, akValue(run.q)); });
}

Status mkS(const RunConfig& run, Array* sequence)
{
    return makeSequence(run, "S computation", ARRAY_SUFFIX("-S"), sequence, [&](const Destination& to) {
        prepareS(run.precision, 0);
        fillReal(to, run.n, run.q, run.g, sValue(run.q, run.precision));
    });
}

Status mkLGeven(const RunConfig& run, Array* sequence)
{
    return makeSequence(run, "mkLGeven", ARRAY_SUFFIX("-LGeven"), sequence, [&](const Destination& to) {
        const TwiddleTable sines(run.q);
        fillReal(to, run.n, run.q, run.g, lgevenValue(sines, run.q));
    });
}

void makeRealFactors(SequenceMaker maker, Complex* z, int part, int64_t n, int64_t q, int64_t g, int bits)
{
    const double start = stageClock();
    const char* label = "";
    switch (maker) {
    case SequenceMaker::LGodd:
        label = "LNGammaOdd computation";
        fillFactor(z, part, n, q, g, lgoddValue(q));
        break;
    case SequenceMaker::AK:
        label = "AK computation";
        fillFactor(z, part, n, q, g, akValue(q));
        break;
    case SequenceMaker::S:
        label = "S computation";
        prepareS(bits, 0);
        fillFactor(z, part, n, q, g, sValue(q, bits));
        break;
    case SequenceMaker::LGeven: {
        label = "mkLGeven";
        const TwiddleTable sines(q);
        fillFactor(z, part, n, q, g, lgevenValue(sines, q));
        break;
    }
    }
    print_time(label, start, stageClock());
    std::fflush(stdout);
}
