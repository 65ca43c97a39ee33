#include "arith/arith.h"

#include "arith/modular.h"

#include <cstdint>

long lpow_mod(long base, long exponent, long m)
{
    // The power of |base|, then the sign of base^exponent: a truncating
    // remainder keeps the sign of the dividend at every step.
    const uint64_t magnitude = base < 0 ? 0 - static_cast<uint64_t>(base) : static_cast<uint64_t>(base);
    const long r = static_cast<long>(raiseMod(magnitude, static_cast<uint64_t>(exponent), static_cast<uint64_t>(m)));
    return base < 0 && (exponent & 1) ? -r : r;
}

long pmod(long base, long n, long m) { return n <= 0 ? 1 : lpow_mod(base, n, m); }

Real sumKahan(const Real* v, unsigned long n)
{
    RunningSum sum;
    for (unsigned long i = 0; i < n; ++i) sum.add(v[i]);
    return sum.sum;
}

static Real sumPlainly(const Real* v, unsigned long n)
{
    Real sum = 0;
    for (unsigned long i = 0; i < n; ++i) sum += v[i];
    return sum;
}

Real sumPairwiseKahan(const Real* v, unsigned long n)
{
    if (n >= 32) {
        const unsigned long h = n / 2;
        return sumPairwiseKahan(v, h) + sumPairwiseKahan(v + h, n - h);
    }
    return sumPlainly(v, n);
}

Real sumDicotomic(Real* v, long n)
{
    if (n <= 0) return 0;
    long last = n - 1;
    if (last <= 0) return v[0];
    for (;;) {
        long p = 0;
        for (long i = 0; i < last; i += 2) v[p++] = v[i] + v[i + 1];
        if (last % 2 == 0) {  // odd element count: v[last] had no partner
            v[p] = v[last];
            last = p;
        } else {
            if ((last - 1) / 2 == 0) break;
            last = (last - 1) / 2;
        }
    }
    return v[0];
}
