// The binary128 build's twiddles: the library's sine and cosine of the
// correctly rounded reduced angle (twiddle, sequences.cpp).  Binary64
// pairs, which the extended build forms its twiddles from, hold 106 bits,
// fewer than binary128's 113.
#include "compute/twiddletable.h"

#include "compute/sequences.h"

TwiddleTable::TwiddleTable(int64_t n) : n_(n) {}

void TwiddleTable::at(int64_t m, Real* c, Real* s) const { twiddle(m, n_, c, s); }
