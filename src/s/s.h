// S(x) = 2 zeta''(0) - zeta''(0,x) - zeta''(0,1-x), 0 < x < 1, from its
// power series at u = min(x, 1-x) with the built-in coefficient table.
#pragma once

#include "precision/profile.h"

#include <cstdint>

// Makes sure the working table holds n coefficients; returns the number of
// terms the caller may use.
unsigned long init(unsigned long n, int verbose);
// S(x) to bits binary digits.
Real s(int bits, int verbose, Real x);
// S(e/q) to bits binary digits, 0 < e < q, without rounding 1 - e/q.
Real s(int bits, int verbose, int64_t e, int64_t q);
// Builds the table that s needs at bits digits (and prints its set-up
// lines) once, so that later calls of s only read it.
void sPrepare(int bits, int verbose);
