/*
 * Estimates a run's memory and disk needs and compares them with what is available, returning a
 * failure at the first shortfall. Memory is checked in both modes. Disk is checked only when the
 * arrays live in files, by listing the files to be made and subtracting what files of the same
 * names already occupy.
 */
#include "run/upfront.h"

#include "run/halves.h"
#include "run/inversephase.h"
#include "run/needs.h"
#include "run/workarrays.h"
#include "storage/capacity.h"
#include "storage/mmap.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

// The array files the run will write, by suffix.
std::vector<const char*> madeArrays(const Run& run)
{
    // The work arrays are listed once, outside the loop, however many halves run.
    std::vector<const char*> made = {workSuffix(run, true), workSuffix(run, false)};
    for (const Half* half : {&oddHalf, &evenHalf}) {
        if (!halfRuns(run, *half)) continue;
        for (const Sequence* seq : {&half->first, &half->second}) {
            if (makes(run, *seq)) made.push_back(seq->sequenceSuffix);
            if (transforms(run, *seq)) made.push_back(seq->transformSuffix);
        }
    }
    for (const char* suffix : inverseResults(run)) made.push_back(suffix);
    return made;
}

// The disk the run's new array files take beyond the files of the same
// names that are there already (a file made again is emptied first).
uint64_t newDiskBytes(const Run& run)
{
    // One size serves for every listed array.
    const uint64_t each = needs::arrayBytes(run.q);
    uint64_t bytes = 0;
    for (const char* suffix : madeArrays(run)) {
        std::string name;
        (void)joinFilename(run.basename, suffix, &name);
        std::error_code error;
        const uint64_t there = std::filesystem::file_size(name, error);
        // A size that can't be read, as for a file not there yet, counts as 0, so the whole array
        // is charged.
        const uint64_t old = error ? 0 : there;
        // With each = 800, an old file of 300 adds 500, and one of 800 or more adds nothing; the
        // test also keeps the unsigned difference from wrapping.
        if (old < each) bytes += each - old;
    }
    return bytes;
}

// The folder the base name's files go to.
std::string folderOf(const char* basename)
{
    // "data/run1" gives "data"; a bare "run1" has an empty parent path and gives ".", the current
    // folder.
    const std::filesystem::path parent = std::filesystem::path(basename).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

}  // namespace

Status fitsUpFront(const Run& run)
{
    const bool memory = run.arrays == ArrayMode::Memory;
    const uint64_t needed =
        memory ? needs::memoryBytesMemory(run.q, run.threads) : needs::memoryBytesFiles(run.q, run.threads);
    std::string bound;
    const uint64_t available = availableMemory(&bound);
    // A need exactly equal to what is available passes.
    if (needed > available)
        return failure("runComputation(): this run needs %s of memory (RUNSTEPS_ARRAYS=%s), and %s leaves it %s. "
                       "Giving up\n",
                       gigabytes(needed).c_str(), arrayModeName(run.arrays), bound.c_str(),
                       gigabytes(available).c_str());
    if (memory) return {};
    const uint64_t disk = newDiskBytes(run);
    uint64_t free = 0;
    const std::string folder = folderOf(run.basename);
    // The folder is queried only when new bytes are needed, and if its free space can't be found
    // the run goes ahead unchecked.
    if (disk > 0 && freeDiskBytes(folder, &free) && disk > free)
        return failure("runComputation(): this run's array files need %s of disk, and the folder %s has %s free "
                       "(RUNSTEPS_ARRAYS=memory keeps them in memory instead). Giving up\n",
                       gigabytes(disk).c_str(), folder.c_str(), gigabytes(free).c_str());
    return {};
}
