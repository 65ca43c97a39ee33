// Two sequences through one transform.
//
// The forward phase of a half makes one transform for its two sequences:
// the transform is linear, and the symmetry every member has lets the two
// be told apart afterwards, so a half costs one transform and two passes
// over the arrays instead of two transforms.
#include "fft/packedpair.h"

#include "parallel/threads.h"
#include "storage/mmap.h"

#include "special/twiddletable.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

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
        const int64_t p = pairPartner(j, n, symmetry);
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
        const int64_t lowest = pairPartner(end - 1, n, symmetry), highest = pairPartner(first, n, symmetry);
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
            const int64_t p = pairPartner(j, n, symmetry);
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

namespace {

// The element m of a member whose real factor is u: u itself (Real) or
// u e^{-i pi m/n} as the makers form it (Twisted).
inline void memberElement(Real u, Symmetry symmetry, const TwiddleTable& twiddles, int64_t m, Real* x)
{
    if (symmetry == Symmetry::Real) {
        x[0] = u;
        x[1] = 0;
        return;
    }
    twiddles.twist(u, m, x);
}

}  // namespace

namespace {

// The members' elements of each stretch of factors, z[m - first] the
// factors of element m, formed into buffers of the thread's (valid until
// its next stretch), as expectedMoments reads stored ones.
MemberStretch factorStretch(const Complex* z, int64_t first, Symmetry symmetry, const TwiddleTable& twiddles)
{
    return [z, first, symmetry, &twiddles](int64_t from, int64_t to, const Complex** a, const Complex** b) {
        thread_local std::vector<Real> buffer;
        buffer.resize(4 * static_cast<std::size_t>(momentStretch));
        Complex* sa = reinterpret_cast<Complex*>(buffer.data());
        Complex* sb = sa + momentStretch;
        for (int64_t m = from; m < to; ++m) {
            memberElement(z[m - first][0], symmetry, twiddles, m, sa[m - from]);
            memberElement(z[m - first][1], symmetry, twiddles, m, sb[m - from]);
        }
        *a = sa - from;
        *b = sb - from;
    };
}

}  // namespace

PairMoments factorMoments(const Complex* z, int64_t n, Symmetry symmetry, Real shift, bool withoutMean)
{
    const TwiddleTable twiddles(symmetry == Symmetry::Twisted ? n : 1);
    return expectedMoments(n, shift, withoutMean, symmetry == Symmetry::Real, factorStretch(z, 0, symmetry, twiddles));
}

MomentSums factorBlockMoments(const Complex* factors, int64_t begin, int64_t end, Symmetry symmetry, bool withoutMean,
                              const TwiddleTable& twiddles)
{
    return blockMoments(begin, end, withoutMean, symmetry == Symmetry::Real,
                        factorStretch(factors, begin, symmetry, twiddles));
}

FactorPacker::FactorPacker(int64_t n, Symmetry symmetry, Real c, Real shift)
    : symmetry_(symmetry), c_(c), shift_(shift), twiddles_(symmetry == Symmetry::Twisted ? n : 1)
{
}

void FactorPacker::pack(Complex& z, int64_t m) const
{
    // The arithmetic of packPair, element by element.
    if (symmetry_ == Symmetry::Real) {
        const Real bm = z[1], am = z[0];
        z[1] = c_ * bm;
        z[0] = am - shift_ * bm;
        return;
    }
    Real a[2], b[2];
    memberElement(z[0], symmetry_, twiddles_, m, a);
    memberElement(z[1], symmetry_, twiddles_, m, b);
    const Real br = b[0], bi = b[1], ar = a[0], ai = a[1];
    z[0] = (ar - shift_ * br) - c_ * bi;
    z[1] = (ai - shift_ * bi) + c_ * br;
}

void packFactors(Complex* z, int64_t n, Symmetry symmetry, Real c, Real shift)
{
    const FactorPacker packer(n, symmetry, c, shift);
    forEachBlock(n, [&](int64_t, int64_t begin, int64_t end) {
        for (int64_t m = begin; m < end; ++m) packer.pack(z[m], m);
    });
}

namespace {

// The three moment terms of the pair (j, p) whose elements lie at x and y
// of Z: each pair's two elements have the same three terms (conjugates),
// counted twice, which is exact; an index that is its own partner (self)
// is counted once.
inline void separatedTerms(const Separation& sep, const Complex* Z, int64_t x, int64_t y, bool self, Real* sa, Real* sb,
                           Real* cr)
{
    Real a[2], b[2];
    sep.at(Z, x, self ? x : y, a, b);
    const Real weight = self ? 1 : 2;
    *sa = weight * (a[0] * a[0] + a[1] * a[1]);
    *sb = weight * (b[0] * b[0] + b[1] * b[1]);
    *cr = weight * (a[0] * b[0] + a[1] * b[1]);
}

}  // namespace

PairMoments separatedMoments(const Complex* Z, const OutputOrder& order, int64_t n, Symmetry symmetry, Real c,
                             bool withoutMean)
{
    const Separation sep(c);
    return sumMoments(withoutMean ? 1 : 0, pairCount(n, symmetry), [&](int64_t j, Real* sa, Real* sb, Real* cr) {
        const int64_t p = pairPartner(j, n, symmetry);
        separatedTerms(sep, Z, order.at(j), order.at(p), p == j, sa, sb, cr);
    });
}

int64_t separatedPairCount(int64_t n, Symmetry symmetry) { return pairCount(n, symmetry); }

SquareSums separatedBlockSquares(const Complex* pairs, int64_t begin, int64_t end, int64_t n, Symmetry symmetry, Real c,
                                 bool withoutMean)
{
    const Separation sep(c);
    return blockSquares(withoutMean ? 1 : 0, begin, end, [&](int64_t j, Real* sa, Real* sb, Real* cr) {
        const int64_t i = 2 * (j - begin);
        separatedTerms(sep, pairs, i, i + 1, pairPartner(j, n, symmetry) == j, sa, sb, cr);
    });
}

int64_t SeparatedInPlace::partner(int64_t j) const { return pairPartner(j, n, symmetry); }

void SeparatedInPlace::members(int64_t j, Complex* a, Complex* b) const
{
    for (int s = 0; s < selfCount; ++s)
        if (selfIndex[s] == j) {
            std::memcpy(*a, selfA[s], sizeof(Complex));
            std::memcpy(*b, selfB[s], sizeof(Complex));
            return;
        }
    std::memcpy(*a, Z[order.at(j)], sizeof(Complex));
    std::memcpy(*b, Z[order.at(partner(j))], sizeof(Complex));
}

PairSeparator::PairSeparator(int64_t n, Symmetry symmetry, Real c, const MemberCorrection& correction,
                             SeparatedInPlace* out)
    : n_(n), symmetry_(symmetry), c_(c), correction_(correction), out_(out)
{
    out->n = n;
    out->symmetry = symmetry;
    out->selfCount = 0;
}

void PairSeparator::separate(Complex* Z, int64_t j, int64_t at, int64_t atPartner) const
{
    // Both elements of the pair are read before either is written.
    const Separation sep(c_);
    const int64_t p = pairPartner(j, n_, symmetry_);
    Real a[2], b[2];
    sep.at(Z, at, p == j ? at : atPartner, a, b);
    correction_.apply(a, b, 4 * static_cast<uint64_t>(j));
    if (p == j) {
        // Kept apart: its A and B both belong to the one place.
#pragma omp critical(selfPartners)
        {
            const int s = out_->selfCount++;
            out_->selfIndex[s] = j;
            out_->selfA[s][0] = a[0];
            out_->selfA[s][1] = a[1];
            out_->selfB[s][0] = b[0];
            out_->selfB[s][1] = b[1];
        }
        return;
    }
    Z[at][0] = a[0];
    Z[at][1] = a[1];
    Z[atPartner][0] = b[0];
    Z[atPartner][1] = b[1];
}

void separateInPlace(Complex* Z, const OutputOrder& order, int64_t n, Symmetry symmetry, Real c,
                     const MemberCorrection& correction, SeparatedInPlace* out)
{
    out->Z = Z;
    out->order = order;
    // Each pair (j, p) is read and written by the block of its smaller
    // index alone.
    const PairSeparator separator(n, symmetry, c, correction, out);
    forEachBlock(pairCount(n, symmetry), [&](int64_t, int64_t begin, int64_t end) {
        for (int64_t j = begin; j < end; ++j)
            separator.separate(Z, j, order.at(j), order.at(pairPartner(j, n, symmetry)));
    });
}
