// The four input sequences, decimated in frequency over the residue walk
// e_m = g^m mod q, x_m = e_m / q.  Each maker fills fftin with n elements,
// saves it as basename + its suffix and returns the read-only mapping of
// that file (nullptr without basename).
#pragma once

#include "precision/profile.h"

#include <cstdint>

// (log Gamma(x_m) - log Gamma(1-x_m)) e^{-i pi m/n}
Complex* mkLGodd(Complex* fftin, int64_t n, int64_t q, int64_t g, const char* basename, int* fd);
// (2 x_m - 1) e^{-i pi m/n}
Complex* mkAK(Complex* fftin, int64_t n, int64_t q, int64_t g, const char* basename, int* fd);
// s(x_m)
Complex* mkS(Complex* fftin, int64_t n, int64_t q, int64_t g, int bits, const char* basename, int* fd);
// -log sin(pi x_m)
Complex* mkLGeven(Complex* fftin, int64_t n, int64_t q, int64_t g, const char* basename, int* fd);
