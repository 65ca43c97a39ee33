// The work arrays of the transforms.  They are shared mappings of array
// files, so a transform needs 2 n 32 bytes of file space rather than memory.
#include "fft/workarrays.h"

#include "storage/mmap.h"
#include "type/type.h"

#include <string>

Status mkfftwork(bool input, const char* basename, const char* suffix, int64_t n, Array* array)
{
    (void)array->release();
    std::string name;
    Status made = joinFilename(basename ? basename : "", suffix, &name);
    if (made) made = mapArrayFile(Mapping::Created, name, n, array);
    // Without a name (too long) nothing was opened; the line still shows
    // which file was meant.
    if (!made)
        return joined(made, failure("%s: unable to map file(%s%s)\n", input ? "mkfftin()" : "mkfftout()",
                                    basename ? basename : "", suffix));
    return {};
}

void ForwardTransform::releaseTransform()
{
    pending.discard();
    split.reset();
    if (plan) X(destroy_plan)(plan);
    plan = nullptr;
}

Status WorkArrays::releaseAll()
{
    releaseTransform();
    return releaseAfter({}, {&in, &out});
}
