#include "special/twiddletable.h"

#include "arith/expansion.h"
#include "special/elementvalues.h"

namespace {

// The build's expansion (twiddleParts binary64 numbers) and its width.
using Number = Expansion<twiddleParts>;
constexpr int parts = twiddleParts;

// Terms of the two series in u = x^2, alternating and falling at least
// sixfold: x^(2k) / (2k)! and x^(2k+1) / (2k+1)! for k <= 19 reach below
// 2^-160 for x <= pi/4.
constexpr int seriesTerms = 20;

struct Series {
    Number cosine[seriesTerms], sine[seriesTerms];  // (-1)^k / (2k)!, (-1)^k / (2k+1)!
    Series()
    {
        Number f{};
        f.x[0] = 1;
        for (int k = 0; k < seriesTerms; ++k) {
            if (k > 0) f = f / (2.0 * k);  // 1/(2k)!
            cosine[k] = k % 2 ? negated(f) : f;
            f = f / (2.0 * k + 1);  // 1/(2k+1)!
            sine[k] = k % 2 ? negated(f) : f;
        }
    }
};

// cos x and sin x, 0 <= x <= pi/4, by Horner's rule in u = x^2: each step
// adds to a term at most a third of it of the other sign, so no step
// cancels.
void cosSin(Number x, const Series& series, Number* c, Number* s)
{
    const Number u = x * x;
    Number pc = series.cosine[seriesTerms - 1], ps = series.sine[seriesTerms - 1];
    for (int k = seriesTerms - 2; k >= 0; --k) {
        pc = series.cosine[k] + u * pc;
        ps = series.sine[k] + u * ps;
    }
    *c = pc;
    *s = x * ps;
}

// pi b/(2n): b's quotient by 2n (both whole numbers below 2^53) with its
// remainder's share, times pi.
Number angle(int64_t b, int64_t n)
{
    Number t{};
    t.x[0] = static_cast<double>(b);
    return piExpansion(Number{}) * (t / (2.0 * static_cast<double>(n)));
}

// An entry of a table: the cosine's parts, then the sine's.
void store(double* entry, Number c, Number s)
{
    for (int k = 0; k < parts; ++k) {
        entry[k] = c.x[k];
        entry[parts + k] = s.x[k];
    }
}
void load(const double* entry, Number* c, Number* s)
{
    for (int k = 0; k < parts; ++k) {
        c->x[k] = entry[k];
        s->x[k] = entry[parts + k];
    }
}

void fill(std::vector<double>& table, int64_t count, int64_t stride, int64_t n, const Series& series)
{
    table.resize(static_cast<std::size_t>(2 * parts * count));
    for (int64_t i = 0; i < count; ++i) {
        Number c, s;
        cosSin(angle(i * stride, n), series, &c, &s);
        store(&table[static_cast<std::size_t>(2 * parts * i)], c, s);
    }
}

// The entry's product with the fused multiply-add: a b for pairs, the
// head's product split exactly as p + e by p = a0 b0, e = fma(a0, b0, -p)
// instead of Dekker's 17 operations, and the rest as operator* has it.
// Both splits are exact, and nothing else differs (the build contracts no
// a b + c of its own: -ffp-contract=off), so the bits are the same.  The
// twiddles are a sizeable share of the extended build's odd makers, and
// Dekker's products most of the twiddles' cost.
[[maybe_unused]] __attribute__((target("fma"))) Expansion<2> fusedTimes(Expansion<2> a, Expansion<2> b)
{
    const double p = a.x[0] * b.x[0];
    const double e = __builtin_fma(a.x[0], b.x[0], -p);
    return expansion::pair(p, e + (a.x[0] * b.x[1] + a.x[1] * b.x[0]));
}

// cos and sin of x + y from those of x and of y, by fusedTimes.  Pairs
// only: the binary128 build's triples keep Dekker's products (its
// twiddles are a small part of its makers), and a table of triples is
// never made fused, so that form is never called.
template <int P>
__attribute__((target("fma"))) void fusedSum(const Expansion<P>& cx, const Expansion<P>& sx, const Expansion<P>& cy,
                                             const Expansion<P>& sy, Real* c, Real* s)
{
    if constexpr (P == 2) {
        *c = toReal(fusedTimes(cx, cy) + negated(fusedTimes(sx, sy)));
        *s = toReal(fusedTimes(sx, cy) + fusedTimes(cx, sy));
    }
}

}  // namespace

bool TwiddleTable::fusedMultiplyAdd()
{
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("fma");
#else
    return false;
#endif
}

TwiddleTable::TwiddleTable(int64_t n, bool fused) : n_(n), fused_(fused && parts == 2)
{
    const int64_t top = n / 2;  // the largest b
    while (step_ * step_ <= top) ++step_;
    const Series series;
    fill(fine_, step_, 1, n, series);
    fill(coarse_, top / step_ + 1, step_, n, series);
}

void TwiddleTable::ofQuarter(int64_t b, Real* c, Real* s) const
{
    Number cx, sx, cy, sy;
    load(&coarse_[static_cast<std::size_t>(2 * parts * (b / step_))], &cx, &sx);
    load(&fine_[static_cast<std::size_t>(2 * parts * (b % step_))], &cy, &sy);
    if (fused_) {
        fusedSum(cx, sx, cy, sy, c, s);
        return;
    }
    *c = toReal(cx * cy + negated(sx * sy));
    *s = toReal(sx * cy + cx * sy);
}

void TwiddleTable::at(int64_t m, Real* c, Real* s) const
{
    const TwiddleReduction r = reduceTwiddle(m, n_);
    Real cs, sn;
    ofQuarter(r.b, &cs, &sn);
    r.apply(cs, sn, c, s);
}

void twiddle(int64_t m, int64_t n, Real* c, Real* s)
{
    const TwiddleReduction r = reduceTwiddle(m, n);
    // The angle pi b/(2n), correctly rounded (its head as a double word).
    Real sn, cs;
    prof::rsincos(piTimes(static_cast<Real>(r.b) / static_cast<Real>(2 * n)).hi, &sn, &cs);
    r.apply(cs, sn, c, s);
}
