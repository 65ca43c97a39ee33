#include "fft/paircorrection.h"


namespace {

Real toReal(DWord x) { return x.hi + x.lo; }

bool finitePositive(Real x) { return x > 0 && x <= prof::realMax; }

}  // namespace

PairMoments expectedMoments(const Complex* a, const Complex* b, int64_t n, Real shift, bool withoutMean,
                            bool realMembers)
{
    return expectedMoments(n, shift, withoutMean, realMembers,
                           [a, b](int64_t, int64_t, const Complex** sa, const Complex** sb) {
                               *sa = a;
                               *sb = b;
                           });
}

void MomentSums::merge(const MomentSums& p)
{
    aa.merge(p.aa);
    bb.merge(p.bb);
    ab.merge(p.ab);
    aRe.merge(p.aRe);
    aIm.merge(p.aIm);
    bRe.merge(p.bRe);
    bIm.merge(p.bIm);
}

MomentSums blockMoments(int64_t begin, int64_t end, bool withoutMean, bool realMembers, const MemberStretch& members)
{
    // |a|^2, |b|^2, Re a conj b and the sums of a and b, compensated.  Each
    // stretch of a block is read once for every sum or two, from the cache:
    // all seven at once would want more than the eight registers of the
    // extended build's x87 stack, and its 80-bit spills and reloads would
    // take most of the time.  Every sum still takes its terms in index
    // order, so its bits are those of a single pass.
    constexpr int64_t stretch = momentStretch;
    // Locals, which no load of an input can alias: summed in place, the
    // sums would go to memory and back at every term.
    CompensatedSum aa, bb, ab, aRe, aIm, bRe, bIm;
    for (int64_t from = begin; from < end; from += stretch) {
        const int64_t to = from + stretch < end ? from + stretch : end;
        const Complex *a = nullptr, *b = nullptr;
        members(from, to, &a, &b);
        if (realMembers) {
            for (int64_t j = from; j < to; ++j) aa.addNonNegative(a[j][0] * a[j][0]);
            for (int64_t j = from; j < to; ++j) bb.addNonNegative(b[j][0] * b[j][0]);
            for (int64_t j = from; j < to; ++j) ab.add(a[j][0] * b[j][0]);
            if (!withoutMean) continue;
            for (int64_t j = from; j < to; ++j) aRe.add(a[j][0]);
            for (int64_t j = from; j < to; ++j) bRe.add(b[j][0]);
            continue;
        }
        for (int64_t j = from; j < to; ++j) aa.addNonNegative(a[j][0] * a[j][0] + a[j][1] * a[j][1]);
        for (int64_t j = from; j < to; ++j) bb.addNonNegative(b[j][0] * b[j][0] + b[j][1] * b[j][1]);
        for (int64_t j = from; j < to; ++j) ab.add(a[j][0] * b[j][0] + a[j][1] * b[j][1]);
        if (!withoutMean) continue;
        for (int64_t j = from; j < to; ++j) {
            aRe.add(a[j][0]);
            aIm.add(a[j][1]);
        }
        for (int64_t j = from; j < to; ++j) {
            bRe.add(b[j][0]);
            bIm.add(b[j][1]);
        }
    }
    return MomentSums{aa, bb, ab, aRe, aIm, bRe, bIm};
}

PairMoments expectedMoments(int64_t n, Real shift, bool withoutMean, bool realMembers, const MemberStretch& members)
{
    // The sums in the fixed blocks, combined in block order.
    std::vector<MomentSums> partial(static_cast<std::size_t>(blockCount(n)));
    forEachBlock(n, [&](int64_t block, int64_t begin, int64_t end) {
        partial[static_cast<std::size_t>(block)] = blockMoments(begin, end, withoutMean, realMembers, members);
    });
    MomentSums t;
    for (const MomentSums& p : partial) t.merge(p);
    return finishMoments(t, n, shift, withoutMean);
}

PairMoments finishMoments(const MomentSums& t, int64_t n, Real shift, bool withoutMean)
{
    const DWord aa = t.aa.value(), bb = t.bb.value(), ab = t.ab.value();
    // The first member is a - l b: |a - l b|^2 = |a|^2 - 2 l Re(a conj b)
    // + l^2 |b|^2, Re((a - l b) conj b) = Re(a conj b) - l |b|^2.
    const DWord squaresA = (aa - ab * (2 * shift)) + bb * (shift * shift);
    const DWord cross = ab - bb * shift;
    const Real rn = static_cast<Real>(n);
    PairMoments e{squaresA * rn, bb * rn, cross * rn};
    if (withoutMean) {
        // Element 0 left out: less |sum a'|^2, |sum b|^2, Re(sum a' conj sum b).
        const DWord aRe = t.aRe.value() - t.bRe.value() * shift, aIm = t.aIm.value() - t.bIm.value() * shift;
        const DWord bRe = t.bRe.value(), bIm = t.bIm.value();
        e.squaresA = e.squaresA - (aRe * aRe + aIm * aIm);
        e.squaresB = e.squaresB - (bRe * bRe + bIm * bIm);
        e.cross = e.cross - (aRe * bRe + aIm * bIm);
    }
    return e;
}

PairCorrection solvePairCorrection(const PairMoments& e, const PairMoments& m, Real c, const Real* rotation)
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
    if (rotation) {
        // The rotation known, the two energies give the gains.
        k.rotation = *rotation;
        k.gainA = dA + *rotation * c * C / PA;
        k.gainB = dB - *rotation / c * C / PB;
        return k;
    }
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
