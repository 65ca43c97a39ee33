#!/usr/bin/python3
"""Reference values of S(x) = 2 zeta''(0) - zeta''(0,x) - zeta''(0,1-x) for the
tests of s, from mpmath's Hurwitz zeta (derivative 2 in s at s = 0) at 50
digits, with x the exact binary value the test passes: p/q correctly rounded
to a 113-bit (binary128) or 64-bit (x87 extended) significand.

    /usr/bin/python3 src/special/tests/reference_s.py
"""
from mpmath import mp, mpf, zeta, nstr

POINTS = [(1, 2), (1, 10), (3, 10), (1, 100), (1, 1000003)]

for bits in (113, 64):
    print("significand %d bits:" % bits)
    for p, q in POINTS:
        with mp.workprec(bits):
            x = mpf(p) / q  # round to nearest
        with mp.workdps(50):
            S = 2 * zeta(0, 1, derivative=2) - zeta(0, x, derivative=2) - zeta(0, 1 - x, derivative=2)
            print("  %d/%d: %s" % (p, q, nstr(S, 45)))
