#!/usr/bin/python3
"""Writes the expected values of elementvalues_test.cpp with mpmath.

elementvalues_samples.inc: the three element functions of the sequences at
u = p/q, q = 100003, for the 1024 residues p = 1 + (390577 k mod 50001),
k = 0 ... 1023 (a stride that visits the whole half range 0 < u < 1/2 in
no particular order):

    log Gamma(u) - log Gamma(1 - u),
    -log sin(pi u),
    S(u) = 2 zeta''(0) - zeta''(0, u) - zeta''(0, 1 - u),

zeta''(0, a) the second derivative in s of the Hurwitz zeta function at
s = 0 (mpmath's zeta(0, a, 2)), each at 45 digits and printed to 40
significant digits, far beyond both builds' precision.

elementvalues_logcases.inc: log x for x = p/q rounded to each build's Real
(binary128, 113 bits; x87 extended, 64 bits; the division rounds to
nearest, as the test's does), at 400 bits: the logarithm of that rounded x
rounded to Real (the head, an exact hexadecimal literal) and the rest,
log x - head, to 20 significant digits.  The arguments are chosen to cover
x = 1, both ends of the logarithm's table (x near 1 from below, near 1/2
from above), the edges of its cells, and x from 2^-47 up with full
significands.

    /usr/bin/python3 src/special/tests/gen_elementvalues.py          # rewrite both files
    /usr/bin/python3 src/special/tests/gen_elementvalues.py --check  # compare only

--check exits with status 1 when a committed file differs, byte for byte,
from what would be written.
"""

import os
import sys

from mpmath import mp, mpf, loggamma, log, sin, pi, zeta, nstr

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLES = os.path.join(HERE, "elementvalues_samples.inc")
LOGCASES = os.path.join(HERE, "elementvalues_logcases.inc")

Q, STRIDE, HALF, COUNT = 100003, 390577, 50001, 1024

LOG_ARGUMENTS = [
    (1, 1), (1, 2), (1, 3), (3, 4), (1, 100003), (33333, 100003), (50001, 100003),
    (99999, 100000), (100002, 100003), (4194303, 4194304), (1025, 2048), (1023, 2048),
    (3, 2147483648), (1, 95367431640625), (4611686018427387903, 4611686018427387904),
    (2718281828459045, 7389056098930650),
]


def samples():
    mp.dps = 45
    two_zeta2 = 2 * zeta(0, 1, 2)
    lines = []
    for k in range(COUNT):
        p = 1 + (STRIDE * k) % HALF
        u = mpf(p) / Q
        values = (loggamma(u) - loggamma(1 - u), -log(sin(pi * u)),
                  two_zeta2 - zeta(0, u, 2) - zeta(0, 1 - u, 2))
        lines.append("    {%d, %s},\n" % (p, ", ".join('"%s"' % nstr(v, 40) for v in values)))
    return "".join(lines)


def hexadecimal(x, bits):
    """x (an mpf of at most `bits` bits) as an exact C hexadecimal literal:
    the odd significand and its binary exponent."""
    if x == 0:
        return "0x0p+0"
    sign, man, exp, _ = x._mpf_
    return "%s0x%xp%+d" % ("-" if sign else "", man, exp)


def head_and_rest(p, q, bits):
    mp.prec = bits
    x = mpf(p) / mpf(q)          # rounded to the build's Real
    mp.prec = 400
    exact = log(x)
    mp.prec = bits
    head = +exact                # rounded to the build's Real
    mp.prec = 400
    rest = exact - head
    return hexadecimal(head, bits), nstr(rest, 20)


def logcases():
    lines = []
    for p, q in LOG_ARGUMENTS:
        quad = head_and_rest(p, q, 113)
        ext = head_and_rest(p, q, 64)
        lines.append('    {%d, %d, "%s", "%s", "%s", "%s"},\n' % ((p, q) + quad + ext))
    mp.prec = 53
    return "".join(lines)


HEADER = "// Written by gen_elementvalues.py; do not edit.\n"


def main(argv):
    if len(argv) > 2 or (len(argv) == 2 and argv[1] != "--check"):
        sys.stderr.write("usage: %s [--check]\n" % argv[0])
        return 1
    wanted = {SAMPLES: HEADER + samples(), LOGCASES: HEADER + logcases()}
    if len(argv) == 2:
        differ = []
        for name, text in wanted.items():
            try:
                with open(name) as f:
                    same = f.read() == text
            except OSError:
                same = False
            if not same:
                differ.append(name)
        for name in differ:
            sys.stderr.write("%s differs from what gen_elementvalues.py writes\n" % name)
        return 1 if differ else 0
    for name, text in wanted.items():
        with open(name + ".tmp", "w") as f:
            f.write(text)
        os.replace(name + ".tmp", name)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
