// The built-in table of the coefficients
//   c_m = (H_{m-1} zeta(m) + zeta'(m)) / m,   m = 2 ... 1001,
// each the value of Real nearest to the exact c_m.
#pragma once

#include "precision/profile.h"

// Process-wide state of the table (single instances, zero at start).
extern Real* stable;           // master table, 1000 entries
extern Real* table;            // working table read by s
extern unsigned long tableDim;
extern unsigned long tablesize;
extern int state;              // 49503343 once init has built table and C
extern Real* C;                // scratch for the terms of the series
extern unsigned long gammaTableDim;

inline constexpr int tableReady = 49503343;
// The coefficients compiled in: c_2 ... c_1001.
inline constexpr unsigned long builtInCoefficients = 1000;

void populateTable1000(Real* slots);
unsigned long loadTable(Real* dest, unsigned long count);
unsigned long getTableDim();
void setTableDim(unsigned long n);
unsigned long getGammaTableDim();
void setGammaTableDim(unsigned long n);
long loadGammaTable(Real* dest, unsigned long count);
