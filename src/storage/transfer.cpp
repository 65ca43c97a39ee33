// The load of a stored transform into the input of the inverse plan.
//
// The inverse transform of FFTW is unnormalised: transforming forward and
// back multiplies every element by n.  Loading a forward transform divided
// by n into the input of the inverse plan therefore makes the round trip the
// identity.
#include "storage/mmap.h"

#include "arith/fixeddivisor.h"

Status copyAndNormalizeFFTFileInMappedFile(Complex* destination, int64_t n, uint64_t, const char* basename,
                                           const char* name)
{
    const char* who = "copyFileInMappedFile()";
    if (!destination) return failure("%s: destination array == NULL. Giving up\n", who);
    if (n < 1) return failure("%s: destination array size < 1. Giving up\n", who);
    if (!basename) return failure("%s: input basename == NULL. Giving up\n", who);
    if (!name) return failure("%s: input suffix == NULL. Giving up\n", who);

    // The source is mapped for this one pass and released again: the
    // caller keeps only the destination.
    int fd = -1;
    Complex* source = nullptr;
    if (Status s = mapfile(name, basename, n, &fd, &source); !s) return s;
    const FixedDivisor length(static_cast<Real>(n));
    for (int64_t i = 0; i < n; ++i) {
        destination[i][0] = length.divide(source[i][0]);
        destination[i][1] = length.divide(source[i][1]);
    }
    return unmap_File2Array(source, static_cast<uint64_t>(n), fd);
}
