// The load of a stored transform into the input of the inverse plan.
//
// The inverse transform of FFTW is unnormalised: transforming forward and
// back multiplies every element by n.  Loading a forward transform divided
// by n into the input of the inverse plan therefore makes the round trip the
// identity.
#include "storage/mmap.h"

#include "arith/fixeddivisor.h"

Status copyAndNormalizeFFTFileInMappedFile(const Array& destination, const char* basename, const char* name)
{
    const char* who = "copyFileInMappedFile()";
    if (!destination) return failure("%s: destination array == NULL. Giving up\n", who);
    const int64_t n = destination.size();
    if (n < 1) return failure("%s: destination array size < 1. Giving up\n", who);
    if (!basename) return failure("%s: input basename == NULL. Giving up\n", who);
    if (!name) return failure("%s: input suffix == NULL. Giving up\n", who);

    // The source is mapped for this one pass and released again: the
    // caller keeps only the destination.
    Array source;
    if (Status s = mapfile(name, basename, n, &source); !s) return s;
    const FixedDivisor length(static_cast<Real>(n));
    Complex* to = destination.data();
    const Complex* from = source.data();
    for (int64_t i = 0; i < n; ++i) {
        to[i][0] = length.divide(from[i][0]);
        to[i][1] = length.divide(from[i][1]);
    }
    return source.release();
}
