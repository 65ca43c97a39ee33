// The values of the sequences' elements, free of any common bias.
//
// The results add up, over n characters, quotients of transforms that are
// of the order of one and cancel to a sum of the order of log q.  An error
// that every element of a sequence shares -- a constant rounded once and
// multiplied into every element, a library function whose rounding leans
// one way -- does not average out over the characters as rounding errors
// do: it moves every quotient the same way and the sums by n times as much.
// (Measured in the extended build at q = 1000003, against the binary128
// arrays: the library's log Gamma, leaning +0.35 eps, and logl, which
// multiplies by ln 2 rounded, moved EK - EK+ by 3.5e-14 and EK+ by
// 4.2e-14, against 3e-15 from the transforms.)  So every constant here is
// carried to twice the working precision and applied as a correction, and
// every function is one whose rounding has no bias.
#pragma once

#include "special/twiddletable.h"
#include "precision/profile.h"
#include "arith/dword.h"

#include <cstdint>

// pi t as a double word whose head is pi t correctly rounded, t >= 0: in
// binary128 the integer product of t's significand with pi to 192 bits, in
// the extended build t pi_hi split exactly (Dekker) and t pi_lo added to
// its error.  Adding only t pi_lo to the rounded product t pi_hi would not
// do: being below half an ulp, it is rounded away in the same direction
// for almost every t, and every argument keeps pi's own rounding.
DWord piTimes(Real t);

// log Gamma(u) - log Gamma(1 - u) at u = p/q, 0 < p <= q/2 (odd about
// u = 1/2), by its series -log u - sum a_k u^(2k+1).  Not by the library's
// log Gamma: lgammal leans +0.35 eps (mean relative error over the p/q of
// q = 1000003, rms 0.72), and with lgammaq, which shows no lean of its own
// at 0.01 eps, EK - EK+ at q = 1000003 was 0.5 goal further off than with
// the series (1.28 against 0.79 of 100 eps sqrt(n)).
Real logGammaQuotient(int64_t p, int64_t q);

// log x for a positive normal x, without a common bias: its error is the
// final rounding and, besides, less than 2^-120 in binary128 and 2^-80 in
// the extended build.  Both builds take Tang's table method (log_table.h):
// with x = 2^k f, f in [1, 2), i the nearest integer to 512 (f - 1) and
// r_i = 1/(1 + i/512) to 10 significant bits, w = f r_i - 1 is formed
// exactly, and log x = (k log 2 - log r_i) + w + (log(1 + w) - w), every
// step but the last exact or far below the last one's rounding.
Real logUnbiased(Real x);

// -log2 x for a positive x < 1, from below and within 0.09, in a few
// operations: the element series ask it how many terms to sum, where a
// term more is harmless and one fewer is not.
double minusLog2FromBelow(double x);

// -log sin(pi p/q), 0 < p <= q/2, with sines the table of the twiddles
// e^{-i pi m/q} (TwiddleTable(q)).
Real minusLogSinPi(const TwiddleTable& sines, int64_t p);
