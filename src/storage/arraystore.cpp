/*
 * Sends each request for an array either to the array-file functions or to anonymous memory, as
 * run.arrays says. The single-array forms wrap their argument in a one-element list, so both forms
 * share one path.
 */
#include "storage/arraystore.h"

#include <cstring>
#include <string>

namespace {

bool inFiles(const RunConfig& run) { return run.arrays == ArrayMode::Files; }

// An array's name in memory, for the messages: the file it would be.
std::string memoryName(const RunConfig& run, const char* suffix)
{
    return std::string(run.basename ? run.basename : "") + suffix;
}

}  // namespace

Status newArrays(const RunConfig& run, std::span<const ArrayFile> arrays)
{
    if (inFiles(run)) return createArrayFiles(run.basename, arrays, run.n);
    for (std::size_t i = 0; i < arrays.size(); ++i) {
        if (Status s = Array::inMemory(memoryName(run, arrays[i].suffix), run.n, arrays[i].array); !s) {
            // When array i fails, those before it are released: a failure at i = 2 frees 0 and 1.
            // Array i itself is already empty, because inMemory() releases it before mapping.
            for (std::size_t j = 0; j < i; ++j) (void)arrays[j].array->release();
            return s;
        }
    }
    return {};
}

Status newArray(const RunConfig& run, const char* suffix, Array* array)
{
    const ArrayFile one[] = {{suffix, array}};
    return newArrays(run, one);
}

Status finishArrays(const RunConfig& run, std::span<const ArrayFile> arrays)
{
    if (inFiles(run)) return completeArrayFiles(run.basename, arrays);
    return {};
}

Status finishArray(const RunConfig& run, const char* suffix, Array& array)
{
    const ArrayFile one[] = {{suffix, &array}};
    return finishArrays(run, one);
}

Status storedArray(const RunConfig& run, const char* suffix, Array* array)
{
    if (inFiles(run)) return mapfile(suffix, run.basename, run.n, array);
    (void)array->release();
    return failure("storedArray(): %s: arrays in memory are never stored. Giving up\n",
                   memoryName(run, suffix).c_str());
}

Status keptCopy(const RunConfig& run, const char* suffix, const Array& from, Array* copy)
{
    if (inFiles(run)) return mkmmapcopy(from.data(), from.size(), run.basename, suffix, 'r', copy);
    if (Status s = Array::inMemory(memoryName(run, suffix), from.size(), copy); !s) return s;
    // from and *copy must be different arrays: inMemory() has already released what *copy held, so
    // copying an array onto itself would lose its elements.
    std::memcpy(copy->data(), from.data(), sizeof(Complex) * static_cast<std::size_t>(from.size()));
    return {};
}

void writerFor(const Array& array, int64_t elements, std::optional<ArrayWriter>* writer)
{
    writer->reset();
    // The writer borrows the array's descriptor and never closes it, so the array must stay open
    // until the last write. The reset above ends any earlier writer even when no new one is made.
    if (array.backing() == ArrayBacking::File && fillByWrites()) writer->emplace(array.descriptor(), array.name(), elements);
}
