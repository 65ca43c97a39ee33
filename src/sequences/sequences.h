// The four input sequences, decimated in frequency over the residue walk
// e_m = g^m mod q, x_m = e_m / q.  With a base name each maker makes its n
// elements straight into the new file basename + its suffix and gives the
// file's read-only mapping in *sequence, leaving fftin alone; without one
// it fills fftin and *sequence is nullptr.
#pragma once

#include "precision/profile.h"
#include "type/status.h"

#include <cstdint>
#include <functional>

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

// The real factors of a sequence's elements, the odd sequences' without
// their twiddle e^{-i pi m/n}, into part `part` (0: the real part, 1: the
// imaginary part) of z[m], m < n; the other part is left as it is.  Two
// sequences of a pair so share one array (fft/packedpair.h, packFactors),
// with the bits the makers above give each element.  bits: as for mkS.
enum class SequenceMaker { LGodd, AK, S, LGeven };
void makeRealFactors(SequenceMaker maker, Complex* z, int part, int64_t n, int64_t q, int64_t g, int bits);

// The same for a share of the array (one process's, when the array is
// spread over many): the elements m of the runs [begin, end) that
// bounds(run, &begin, &end, &place, &stride) gives for run < count,
// element m at z[place + (m - begin) stride].
struct ElementRuns {
    int64_t count = 0;
    std::function<void(int64_t run, int64_t* begin, int64_t* end, int64_t* place, int64_t* stride)> bounds;
};
void makeRealFactors(SequenceMaker maker, Complex* z, int part, int64_t q, int64_t g, int bits, const ElementRuns& runs);
