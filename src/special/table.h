// The built-in table of the coefficients
//   c_m = (H_{m-1} zeta(m) + zeta'(m)) / m,   m = 2 ... 1001,
// each the value of Real nearest to the exact c_m.
//
// The coefficients are compiled into the program and never change: every
// function here only reads them, so they may be read from many threads.
#pragma once

#include "precision/profile.h"
#include "type/status.h"

// The coefficients compiled in: c_2 ... c_1001.
inline constexpr unsigned long builtInCoefficients = 1000;

// Copies n = min(count, builtInCoefficients) coefficients into
// dest[0 ... n-1] and returns n.  The first call in a process announces
// the table ("loadTable(): initialize table").
unsigned long loadTable(Real* dest, unsigned long count);
