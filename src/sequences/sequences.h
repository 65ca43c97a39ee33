// The four input sequences, decimated in frequency over the residue walk
// e_m = g^m mod q, x_m = e_m / q.  With a base name each maker makes its n
// elements straight into the new file basename + its suffix and gives the
// file's read-only mapping in *sequence, leaving fftin alone; without one
// it fills fftin and *sequence is nullptr.
#pragma once

#include "precision/profile.h"
#include "type/status.h"

#include <cstdint>

// (log Gamma(x_m) - log Gamma(1-x_m)) e^{-i pi m/n}
Status mkLGodd(Complex* fftin, int64_t n, int64_t q, int64_t g, const char* basename, int* fd,
              Complex** sequence);
// (2 x_m - 1) e^{-i pi m/n}
Status mkAK(Complex* fftin, int64_t n, int64_t q, int64_t g, const char* basename, int* fd,
              Complex** sequence);
// s(x_m)
Status mkS(Complex* fftin, int64_t n, int64_t q, int64_t g, int bits, const char* basename, int* fd,
              Complex** sequence);
// -log sin(pi x_m)
Status mkLGeven(Complex* fftin, int64_t n, int64_t q, int64_t g, const char* basename, int* fd,
              Complex** sequence);
