// The built-in table of the coefficients
//   c_m = (H_{m-1} zeta(m) + zeta'(m)) / m,   m = 2 ... 1001,
// each the value of Real nearest to the exact c_m, and the reader of an
// optional gamma table.
//
// The coefficients are compiled into the program and never change: every
// function here only reads them, so they may be read from many threads.
// The two dimensions below (tableDim, gammaTableDim) are the only state of
// the module; they parameterise the two loaders and are set and read by
// the code that builds a table (the function s does so once, under a lock).
#pragma once

#include "precision/profile.h"
#include "type/status.h"

// The coefficients compiled in: c_2 ... c_1001.
inline constexpr unsigned long builtInCoefficients = 1000;

// Writes c_2 ... c_1001 into slots[0 ... 999].
void populateTable1000(Real* slots);
// Copies n = min(count, getTableDim(), 1000) coefficients into
// dest[0 ... n-1], sets the table dimension to n and returns n.  The first
// call in a process announces the table ("loadTable(): initialize table").
unsigned long loadTable(Real* dest, unsigned long count);
// The dimension that bounds loadTable: the number of entries wanted
// before a load, the number copied after it.
unsigned long getTableDim();
void setTableDim(unsigned long n);
// The capacity of the gamma table (see loadGammaTable); 0 at start.
unsigned long getGammaTableDim();
void setGammaTableDim(unsigned long n);
// Reads up to min(count, getGammaTableDim()) numbers, one a line, from
// "tablegamma.txt" into dest, sets the capacity to the number read and
// puts it into *read.  Fails when the file cannot be opened.
Status loadGammaTable(Real* dest, unsigned long count, long* read);
