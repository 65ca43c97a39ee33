/*
 * Modular powers and several ways to sum an array of Real, which differ in how rounding errors
 * build up and in whether the input survives.
 */
#include "s/arith.h"

// Square and multiply from the lowest bit: 3^5 mod 7 takes result 3, squares the base to 2 and
// then 4, and ends with 3 * 4 mod 7 = 5. The exponent must not be negative, and (m - 1)^2 must fit
// in a long.
long lpow_mod(long base, long exponent, long m)
{
    base %= m;
    long result = 1;
    for (;;) {
        if (exponent & 1) result = (result * base) % m;
        exponent >>= 1;
        if (exponent == 0) return result;
        base = (base * base) % m;
    }
}

long pmod(long base, long n, long m)
{
    if (n <= 0) return 1;
    long result = 1;
    for (int i = 0; i < static_cast<int>(n); ++i) result = (result * base) % m;
    return result;
}

Real sumKahan(const Real* v, unsigned long n)
{
    RunningSum sum;
    for (unsigned long i = 0; i < n; ++i) sum.add(v[i]);
    return sum.sum;
}

static Real plainSum(const Real* v, unsigned long n)
{
    Real sum = 0;
    for (unsigned long i = 0; i < n; ++i) sum += v[i];
    return sum;
}

// Halves the range until fewer than 32 terms remain, then adds those in order; no error term is
// carried. For n = 100 the blocks are four of 25, or 50, 25 and 25 at the top level of the relaxed
// loop.
Real sumPairwiseKahan(const Real* v, unsigned long n)
{
    if constexpr (prof::relaxed) {
        // The second half of each split is walked by the loop rather than
        // by recursion; only the association changes.
        Real acc = 0;
        while (n >= 32) {
            const unsigned long h = n / 2;
            acc = acc + sumPairwiseKahan(v, h);
            v += h;
            n -= h;
        }
        return acc + plainSum(v, n);
    } else {
        if (n >= 32) {
            const unsigned long h = n / 2;
            return sumPairwiseKahan(v, h) + sumPairwiseKahan(v + h, n - h);
        }
        return plainSum(v, n);
    }
}

// Sums neighbours in place, pass after pass, so the contents of v are overwritten. Five elements
// become three, then two, then one; last is the index of the last live element.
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
