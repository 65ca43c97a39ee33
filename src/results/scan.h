// The per-character arithmetic of the result scans: the quotients of the two
// transforms at one character, and the running extremes.
#pragma once

#include "arith/fixeddivisor.h"
#include "precision/profile.h"

// Running minimum and maximum of one quantity over the characters, with the
// character index where each occurs.  Only a strictly smaller (larger) value
// replaces the minimum (maximum), so among equal extremes the first index
// met, the smallest, is kept, and a NaN never becomes an extreme.
struct Extremes {
    Real min;
    Real max = 0;
    long kmin = 0, kmax = 0;

    explicit Extremes(Real sentinel) : min(sentinel) {}
    void update(Real v, long k)
    {
        if (v < min) {
            min = v;
            kmin = k;
        }
        if (v > max) {
            max = v;
            kmax = k;
        }
    }
};

// Odd character, x from the log Gamma side, y from the AK side, a + ib = q y:
// I = |q y|^2, J = Re(x / (q y)), P = Im(x / y).
struct OddQuotients {
    Real I, J, P;
};
inline OddQuotients oddQuotients(const Complex& x, const Complex& y, Real q)
{
    const Real a = q * y[0], b = q * y[1];
    const Real I = a * a + b * b;
    const FixedDivisor byI(I);
    return {I, byI.divide(a * x[0] + b * x[1]), byI.divide(q * (a * x[1] - b * x[0]))};
}

// Even character, x from the log sine side, y from the S side:
// G = |x|^2, H = Re(y / x), V = Im(y / x) / 2.
struct EvenQuotients {
    Real G, H, V;
};
inline EvenQuotients evenQuotients(const Complex& x, const Complex& y)
{
    const Real G = x[0] * x[0] + x[1] * x[1];
    const FixedDivisor byG(G);
    return {G, byG.divide(x[0] * y[0] + x[1] * y[1]), byG.divide((x[0] * y[1] - x[1] * y[0]) * RL(0.5))};
}
