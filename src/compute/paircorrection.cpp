#include "compute/paircorrection.h"

#include "compute/threads.h"

#include <vector>

namespace {

// Three compensated sums of terms(j) over j0 <= j < n, in the fixed blocks
// of the threaded loops, combined in block order: the result does not
// depend on the thread count.
template <class Terms>
PairMoments sumBlocks(int64_t j0, int64_t n, Terms terms)
{
    struct Part {
        CompensatedSum a, b, c;
    };
    std::vector<Part> partial(static_cast<std::size_t>(blockCount(n)));
    forEachBlock(n, [&](int64_t block, int64_t begin, int64_t end) {
        Part& p = partial[static_cast<std::size_t>(block)];
        for (int64_t j = begin > j0 ? begin : j0; j < end; ++j) {
            Real sa, sb, cr;
            terms(j, &sa, &sb, &cr);
            p.a.addNonNegative(sa);
            p.b.addNonNegative(sb);
            p.c.add(cr);
        }
    });
    CompensatedSum a, b, c;
    for (const Part& p : partial) {
        a.merge(p.a);
        b.merge(p.b);
        c.merge(p.c);
    }
    return {a.value(), b.value(), c.value()};
}

Real toReal(DWord x) { return x.hi + x.lo; }

bool finitePositive(Real x) { return x > 0 && x <= prof::realMax; }

}  // namespace

DWord crossOfInputs(const Complex* a, const Complex* b, int64_t n)
{
    return sumBlocks(0, n, [&](int64_t j, Real* sa, Real* sb, Real* cr) {
               *sa = *sb = 0;
               *cr = a[j][0] * b[j][0] + a[j][1] * b[j][1];
           })
        .cross;
}

PairMoments expectedMoments(const ParsevalInput& a, const ParsevalInput& b, DWord cross, int64_t n)
{
    const Real rn = static_cast<Real>(n);
    PairMoments e{a.squares * rn, b.squares * rn, cross * rn};
    if (a.withoutMean) {
        e.squaresA = e.squaresA - (a.sumRe * a.sumRe + a.sumIm * a.sumIm);
        e.squaresB = e.squaresB - (b.sumRe * b.sumRe + b.sumIm * b.sumIm);
        e.cross = e.cross - (a.sumRe * b.sumRe + a.sumIm * b.sumIm);
    }
    return e;
}

ParsevalInput shiftInput(const ParsevalInput& a, const ParsevalInput& b, DWord cross, Real shift)
{
    // |a - l b|^2 = |a|^2 - 2 l Re(a conj b) + l^2 |b|^2, term by term summed.
    ParsevalInput s = a;
    s.squares = (a.squares - cross * (2 * shift)) + b.squares * (shift * shift);
    s.sumRe = a.sumRe - b.sumRe * shift;
    s.sumIm = a.sumIm - b.sumIm * shift;
    return s;
}

DWord shiftCross(const ParsevalInput& b, DWord cross, Real shift) { return cross - b.squares * shift; }

PairMoments measureMoments(const Complex* A, const Complex* B, int64_t n, bool withoutMean)
{
    return sumBlocks(withoutMean ? 1 : 0, n, [&](int64_t j, Real* sa, Real* sb, Real* cr) {
        *sa = A[j][0] * A[j][0] + A[j][1] * A[j][1];
        *sb = B[j][0] * B[j][0] + B[j][1] * B[j][1];
        *cr = A[j][0] * B[j][0] + A[j][1] * B[j][1];
    });
}

PairCorrection solvePairCorrection(const PairMoments& e, const PairMoments& m, Real c)
{
    PairCorrection k;
    const Real PA = e.squaresA.hi, PB = e.squaresB.hi;
    if (!finitePositive(PA) || !finitePositive(PB) || !finitePositive(m.squaresA.hi) ||
        !finitePositive(m.squaresB.hi) || !(c > 0))
        return k;
    // P' = (1 + 2 gA) P - 2 beta c C and its twins, solved for the members'
    // apparent gains dA, dB (what a gain alone would be) and beta.
    const Real C = toReal(e.cross);
    const Real dA = toReal(m.squaresA - e.squaresA) / (2 * PA);
    const Real dB = toReal(m.squaresB - e.squaresB) / (2 * PB);
    const Real dC = toReal(m.cross - e.cross);
    k.gainA = dA;
    k.gainB = dB;
    // beta's coefficient: (|A|^2 / c - c |B|^2)(1 - rho^2), rho the
    // members' correlation.  Near 0 the rotation cannot be told from the
    // noise, and a gain alone is taken out.
    const Real D = PA / c - c * PB;
    const Real den = D * (1 - C * C / (PA * PB));
    if (!(prof::rfabs(den) >= RL(0.05) * (PA / c + c * PB))) return k;
    const Real beta = (dC - C * (dA + dB)) / den;
    if (!(prof::rfabs(beta) < 64 * prof::epsilon)) return k;
    k.rotation = beta;
    k.gainA = dA + beta * c * C / PA;
    k.gainB = dB - beta / c * C / PB;
    return k;
}

void correctPair(Complex* A, Complex* B, int64_t n, const PairCorrection& k, Real c, Real shift)
{
    const Real toA = k.rotation * c, toB = -k.rotation / c;
    const bool correct = k.gainA != 0 || k.gainB != 0 || k.rotation != 0;
    if (!correct && shift == 0) return;
#pragma omp parallel for schedule(static)
    for (int64_t j = 0; j < n; ++j) {
        const uint64_t key = 4 * static_cast<uint64_t>(j);
        Real ar = A[j][0], ai = A[j][1], br = B[j][0], bi = B[j][1];
        if (correct) {
            const Real ar0 = ar, ai0 = ai;
            ar = addOnAverage(ar0, toA * br - k.gainA * ar0, key);
            ai = addOnAverage(ai0, toA * bi - k.gainA * ai0, key + 1);
            br = addOnAverage(br, toB * ar0 - k.gainB * br, key + 2);
            bi = addOnAverage(bi, toB * ai0 - k.gainB * bi, key + 3);
        }
        A[j][0] = ar + shift * br;
        A[j][1] = ai + shift * bi;
        B[j][0] = br;
        B[j][1] = bi;
    }
}
