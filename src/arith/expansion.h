// Expansions of binary64 numbers: x = x[0] + x[1] (+ x[2]), each part far
// below the one before, good to about 106 (159) bits.
//
// binary64 is the processor's own type: a pair's product or sum costs a
// few nanoseconds, where one operation of binary128 (emulated) costs tens
// and the extended build's x87 unit has no vector form.  The twiddles of
// the makers (twiddletable.cpp) are formed in them and rounded once to
// Real.  The error-free steps are Knuth's TwoSum and Dekker's product with
// Veltkamp's split (no fused multiply-add is assumed); the program is
// built without value-changing optimisations, so they are evaluated as
// written.
#pragma once

#include "precision/profile.h"

template <int K>
struct Expansion;

template <>
struct Expansion<2> {
    double x[2];
};

template <>
struct Expansion<3> {
    double x[3];
};

namespace expansion {

// a + b = s + e exactly.
inline void twoSum(double a, double b, double* s, double* e)
{
    *s = a + b;
    const double bb = *s - a;
    *e = (a - (*s - bb)) + (b - bb);
}

// a b = p + e exactly (Veltkamp's split into 26- and 27-bit halves).
inline void twoProd(double a, double b, double* p, double* e)
{
    constexpr double split = 134217729.0;  // 2^27 + 1
    *p = a * b;
    const double ca = split * a, a1 = ca - (ca - a), a2 = a - a1;
    const double cb = split * b, b1 = cb - (cb - b), b2 = b - b1;
    *e = ((a1 * b1 - *p) + a1 * b2 + a2 * b1) + a2 * b2;
}

inline Expansion<2> pair(double hi, double lo)
{
    double s, e;
    twoSum(hi, lo, &s, &e);
    return {{s, e}};
}

// The sum of three parts of falling size as a triple.
inline Expansion<3> triple(double a, double b, double c)
{
    double s, e, h, f, m, l;
    twoSum(b, c, &s, &e);
    twoSum(a, s, &h, &f);
    twoSum(f, e, &m, &l);
    return {{h, m, l}};
}

}  // namespace expansion

inline Expansion<2> negated(Expansion<2> a) { return {{-a.x[0], -a.x[1]}}; }
inline Expansion<3> negated(Expansion<3> a) { return {{-a.x[0], -a.x[1], -a.x[2]}}; }

// a + b, for terms that do not cancel (the uses here: a sum of two terms
// of one sign, or one at most a third of the other).
inline Expansion<2> operator+(Expansion<2> a, Expansion<2> b)
{
    double s, e;
    expansion::twoSum(a.x[0], b.x[0], &s, &e);
    return expansion::pair(s, e + (a.x[1] + b.x[1]));
}
inline Expansion<3> operator+(Expansion<3> a, Expansion<3> b)
{
    double s0, e0, s1, e1, t1, f1;
    expansion::twoSum(a.x[0], b.x[0], &s0, &e0);
    expansion::twoSum(a.x[1], b.x[1], &s1, &e1);
    expansion::twoSum(e0, s1, &t1, &f1);
    return expansion::triple(s0, t1, (e1 + f1) + (a.x[2] + b.x[2]));
}

// a b: the products that reach the result's last part are exact (Dekker),
// the rest are plain.
inline Expansion<2> operator*(Expansion<2> a, Expansion<2> b)
{
    double p, e;
    expansion::twoProd(a.x[0], b.x[0], &p, &e);
    return expansion::pair(p, e + (a.x[0] * b.x[1] + a.x[1] * b.x[0]));
}
inline Expansion<3> operator*(Expansion<3> a, Expansion<3> b)
{
    double p0, q0, p1, q1, p2, q2, s1, e1, t1, f1;
    expansion::twoProd(a.x[0], b.x[0], &p0, &q0);
    expansion::twoProd(a.x[0], b.x[1], &p1, &q1);
    expansion::twoProd(a.x[1], b.x[0], &p2, &q2);
    const double third = ((a.x[1] * b.x[1] + a.x[0] * b.x[2]) + a.x[2] * b.x[0]) + (q1 + q2);
    expansion::twoSum(p1, p2, &s1, &e1);
    expansion::twoSum(q0, s1, &t1, &f1);
    return expansion::triple(p0, t1, third + (e1 + f1));
}

// a / d for a whole number d (exact in binary64): each part's quotient, and the
// remainder (exact: a.x[0] - q d by Dekker's product) carried to the next.
inline Expansion<2> operator/(Expansion<2> a, double d)
{
    double p, e;
    const double q0 = a.x[0] / d;
    expansion::twoProd(q0, d, &p, &e);
    return expansion::pair(q0, (((a.x[0] - p) - e) + a.x[1]) / d);
}
inline Expansion<3> operator/(Expansion<3> a, double d)
{
    double p, e, r, rr;
    const double q0 = a.x[0] / d;
    expansion::twoProd(q0, d, &p, &e);
    expansion::twoSum((a.x[0] - p) - e, a.x[1], &r, &rr);
    rr += a.x[2];
    const double q1 = r / d;
    expansion::twoProd(q1, d, &p, &e);
    const double q2 = (((r - p) - e) + rr) / d;
    return expansion::triple(q0, q1, q2);
}

// The one rounding to Real: the lower parts first (exactly enough: their
// sum's rounding lies far below the head's last place), then the head.
inline Real toReal(Expansion<2> a) { return static_cast<Real>(a.x[0]) + static_cast<Real>(a.x[1]); }
inline Real toReal(Expansion<3> a)
{
    return static_cast<Real>(a.x[0]) + (static_cast<Real>(a.x[1]) + static_cast<Real>(a.x[2]));
}

// pi to 106 and 159 bits.
inline Expansion<2> piExpansion(Expansion<2>) { return {{3.141592653589793116, 1.2246467991473532072e-16}}; }
inline Expansion<3> piExpansion(Expansion<3>)
{
    return {{3.141592653589793116, 1.2246467991473532072e-16, -2.9947698097183397e-33}};
}
