// S(x) = 2 zeta''(0) - zeta''(0,x) - zeta''(0,1-x), 0 < x < 1, from its
// power series at u = min(x, 1-x) with the built-in coefficient table.
#pragma once

#include "precision/profile.h"

// Makes sure the working table holds n coefficients; returns the number of
// terms the caller may use.
unsigned long init(unsigned long n, int verbose);
// S(x) to bits binary digits.
Real s(int bits, int verbose, Real x);
