// The four input sequences, decimated in frequency over the residue walk
// e_m = g^m mod q, x_m = e_m / q.  Each maker makes the run's n elements
// straight into a new array for basename + its suffix (storage/arraystore.h:
// an array file, filled in place), complete and read-only in *sequence.
#pragma once

#include "precision/profile.h"
#include "storage/array.h"
#include "storage/runconfig.h"
#include "type/status.h"

#include <cstdint>

// (log Gamma(x_m) - log Gamma(1-x_m)) e^{-i pi m/n}
Status mkLGodd(const RunConfig& run, Array* sequence);
// (2 x_m - 1) e^{-i pi m/n}
Status mkAK(const RunConfig& run, Array* sequence);
// s(x_m), from the coefficient table of run.precision bits
Status mkS(const RunConfig& run, Array* sequence);
// -log sin(pi x_m)
Status mkLGeven(const RunConfig& run, Array* sequence);

// The real factors of a sequence's elements, the odd sequences' without
// their twiddle e^{-i pi m/n}, into part `part` (0: the real part, 1: the
// imaginary part) of z[m], m < n; the other part is left as it is.  Two
// sequences of a pair so share one array (fft/packedpair.h, packFactors),
// with the bits the makers above give each element.  bits: as for mkS.
enum class SequenceMaker { LGodd, AK, S, LGeven };
void makeRealFactors(SequenceMaker maker, Complex* z, int part, int64_t n, int64_t q, int64_t g, int bits);
