#include "parallel/threads.h"

#include "precision/profile.h"
#include "type/type.h"

#include <cstdio>
#include <cstdlib>
#include <sched.h>

namespace {

bool plannerThreaded = false;

}  // namespace

int availableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return count;
    }
    const int procs = omp_get_num_procs();
    return procs > 0 ? procs : 1;
}

int parseThreadCount(const char* text, int cores)
{
    if (!text) return 1;
    if (!*text) return -1;
    long value = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return -1;
        value = 10 * value + (*p - '0');
        if (value > maxThreads) return -1;
    }
    return value == 0 ? cores : static_cast<int>(value);
}

Status requestedThreads(int* count)
{
    const char* text = std::getenv("RUNSTEPS_THREADS");
    *count = parseThreadCount(text, availableCores());
    if (*count < 1)
        return failure("RUNSTEPS_THREADS=\"%s\" is not a thread count: give a whole number from 1 to %d, "
                       "or 0 for every core. Giving up\n",
                       text, maxThreads);
    return {};
}

Status startThreads(int* threads)
{
    int count = 0;
    if (Status s = requestedThreads(&count); !s) return s;
    // Set in every run, one thread included: OpenMP's own default would be
    // every core.
    *threads = count;
    omp_set_num_threads(count);
    chooseStageClock(count);
    // The threaded planner is registered in every run, so that the wisdom
    // files of runs with different counts hold the same kinds of plans and
    // each run can read what another wrote; FFTW keeps the plans of each
    // count apart within a file.
    if (X(init_threads)()) {
        plannerThreaded = true;
        X(plan_with_nthreads)(count);
    } else if (count > 1) {
        std::fprintf(stderr, "FFTW's threads could not be started: the transforms run on one thread\n");
    }
    return {};
}

void finishThreads()
{
    if (plannerThreaded)
        X(cleanup_threads)();
    else
        X(cleanup)();
    plannerThreaded = false;
}
