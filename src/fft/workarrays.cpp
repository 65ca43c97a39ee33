// The work arrays of the transforms.  They are shared mappings of array
// files, so a transform needs 2 n 32 bytes of file space rather than memory.
#include "fft/workarrays.h"

#include "storage/mmap.h"
#include "type/type.h"

#include <string>

namespace {

// A work array of n Complex over the new, empty file basename + suffix.
Status mkWorkArray(const char* who, int64_t n, const char* basename, const char* suffix, int* fd, Complex** array)
{
    *fd = -1;
    *array = nullptr;
    std::string name;
    Status made = joinFilename(basename ? basename : "", suffix, &name);
    void* address = nullptr;
    if (made) made = mapArray(Mapping::Created, name.c_str(), static_cast<uint64_t>(n), sizeof(Complex), fd, &address);
    // Without a name (too long) nothing was opened; the line still shows
    // which file was meant.
    if (!made)
        return joined(made, failure("%s: unable to map file(%s%s)\n", who, basename ? basename : "", suffix));
    *array = static_cast<Complex*>(address);
    return {};
}

}  // namespace

Status mkfftin(int64_t n, const char* basename, int* fd, Complex** array)
{
    return mkWorkArray("mkfftin()", n, basename, ARRAY_SUFFIX("-IN"), fd, array);
}

Status mkfftout(int64_t n, const char* basename, int* fd, Complex** array)
{
    return mkWorkArray("mkfftout()", n, basename, ARRAY_SUFFIX("-OUT"), fd, array);
}

Status mkfftwork(bool input, int64_t n, const char* basename, const char* suffix, int* fd, Complex** array)
{
    return mkWorkArray(input ? "mkfftin()" : "mkfftout()", n, basename, suffix, fd, array);
}
