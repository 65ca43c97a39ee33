/*
 * Decides whether a run's report must wait for a half that another run is to compute, and closes
 * such a run. The decision rests on the steps chosen and on which record files exist under the
 * base name. Closing the run removes its work files and then prints which half is still due.
 */
#include "run/splitrun.h"

#include "run/names.h"
#include "run/workarrays.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

bool exists(const std::string& name) { return access(name.c_str(), F_OK) == 0; }

// The half other than this one runs in this run.
bool otherHalfRuns(const Run& run, const Half& half) { return halfRuns(run, &half == &oddHalf ? evenHalf : oddHalf); }

// The record file of the half, or its companion, is there to be read.
bool recordExists(const Run& run, const Half& half)
{
    const std::string companion = std::string(half.recordSuffix) + ".aux";
    return exists(nameFile(run, half.recordSuffix)) || exists(nameFile(run, companion.c_str()));
}

}  // namespace

bool waitsFor(const Run& run, const Half& half)
{
    // A run that selects both halves or neither never waits; nor does one whose missing half
    // already left either record file.
    return !halfRuns(run, half) && otherHalfRuns(run, half) && !recordExists(run, half);
}

void splitHalfDone(const Run& run, const Half& waitingFor)
{
    for (const char* suffix : {workSuffix(run, true), workSuffix(run, false)}) {
        const std::string name = nameFile(run, suffix);
        // A file that is already gone is no cause for a warning, and a failed removal only warns:
        // the half's result stands.
        if (std::remove(name.c_str()) != 0 && errno != ENOENT)
            std::fprintf(stderr, "runComputation(): WARNING: can't remove %s: %s\n", name.c_str(),
                         std::strerror(errno));
    }
    const bool oddWaits = &waitingFor == &oddHalf;
    std::printf("runComputation(): the %s half is done; the report follows once the %s half exists "
                "(%s with the base name %s)\n",
                oddWaits ? "even" : "odd", oddWaits ? "odd" : "even", waitingFor.resultKeyword, run.basename);
}
