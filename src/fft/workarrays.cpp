// The work arrays of the transforms.  They are shared mappings of array
// files, so a transform needs 2 n 32 bytes of file space rather than memory.
#include "fft/workarrays.h"

#include "fft/packedpair.h"
#include "fft/transformrotation.h"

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
    errors = ChirpErrors{};
    if (plan) X(destroy_plan)(plan);
    plan = nullptr;
}

const ChirpErrors* ForwardTransform::splitErrors(int64_t n, Complex* z, Complex* out, bool inPlace)
{
    if (!split || n < rotationMeasuredFrom) return nullptr;
    if (!errors.measured) {
        const SplitTransform& t = *split;
        // The rows k1 = k mod n1 of a split are the classes (one for a
        // transform that is no split).
        const int64_t classes = t.n1() > 1 && t.n1() * t.n2() == n ? t.n1() : 1;
        if (inPlace && t.inPlace()) {
            const OutputOrder order{t.n1(), t.n2(), true};
            errors = measureChirpErrors(n, classes, z, [&] { t.executeInPlace(z); }, z,
                                        [&](int64_t k) { return order.at(k); });
        } else {
            errors = measureChirpErrors(n, classes, z, [&] { t.execute(z, out); }, out, [](int64_t k) { return k; });
        }
    }
    return &errors;
}

Status WorkArrays::releaseAll()
{
    releaseTransform();
    return releaseAfter({}, {&in, &out});
}
