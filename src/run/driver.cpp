// The step driver.  A run goes through its stages in one fixed order,
// whatever the order of the keywords: set-up, transform set-up, odd half,
// even half, release, inverse phase, FFT clean-up, norms, final report.
// Every stage leaves its output in files named after the base name, so a
// later run can take them up instead of computing them again.
#include "run/driver.h"

#include "output/json.h"
#include "output/report.h"
#include "output/texts.h"
#include "parallel/threads.h"
#include "records/record.h"
#include "run/divfile.h"
#include "run/halves.h"
#include "run/inversephase.h"
#include "run/lock.h"
#include "run/memoryhalves.h"
#include "run/names.h"
#include "run/ranks.h"
#include "run/normsphase.h"
#include "run/run.h"
#include "run/splitrun.h"
#include "run/upfront.h"
#include "run/workarrays.h"
#include "storage/manifest.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// A run that computes no half, no inverse and no norm (REPORT, or steps
// without any keyword) reports from the two record files alone and touches
// no array file, not even the work arrays.
bool reportOnly(const Run& run)
{
    return !halfRuns(run, oddHalf) && !halfRuns(run, evenHalf) && !anyInverseRuns(run) && !anyNormRuns(run);
}

// Every member of a record is a finite number; otherwise (a damaged record
// file) the failure names the half, and the report is not made.
Status recordFinite(const ResultRecord& r, const char* half)
{
    if (recordIsFinite(r)) return {};
    return failure("runComputation(): the %s record holds a value that is not a finite number. Giving up\n", half);
}

// A run spread over ranks keeps its arrays in memory, its only mode: a
// share of an array has no file.  Unset, RUNSTEPS_ARRAYS means memory
// there; files is refused.
Status spreadArrayMode(ArrayMode* mode)
{
    const char* text = std::getenv("RUNSTEPS_ARRAYS");
    if (Status s = readArrayMode(mode); !s) return s;
    if (text && *mode == ArrayMode::Files)
        return failure("runComputation(): RUNSTEPS_ARRAYS=%s: a run over many processes keeps its arrays in memory "
                       "only (RUNSTEPS_ARRAYS=memory, or unset). Giving up\n",
                       text);
    *mode = ArrayMode::Memory;
    return {};
}

}  // namespace

Status runComputation(int64_t q, int64_t g, int precision, const char* basename, const char* steps, bool* begun,
                      Ranks* ranks)
{
    *begun = false;
    Run run(q, g, precision, basename, steps);
    run.ranks = ranks;
    // Rank 0 alone touches the run's files (run/ranks.h).
    const bool writes = !ranks || ranks->writes();
    if (Status s = ranks ? spreadArrayMode(&run.arrays) : readArrayMode(&run.arrays); !s) return s;
    if (Status s = startThreads(&run.threads); !s) return s;
    std::printf("%s: steps: %s\n", texts.driverName, steps);
    run.computeAll = run.has("ALL") || run.has("COMPUTE");
    const bool memory = run.arrays == ArrayMode::Memory;
    if (memory)
        if (Status s = memoryStepsPossible(run); !s) return s;
    if (Status s = readDivisorCount(&run.N); !s) return s;
    if (Status s = loadDivisors(run, &run.divisors); !s) return s;
    // The divisor list is released on every way out of the run.
    const struct Release {
        int64_t* list;
        ~Release() { X(free)(list); }
    } releaseDivisors{run.divisors};
    const bool odd = halfRuns(run, oddHalf), even = halfRuns(run, evenHalf);
    if (odd != even && !anyInverseRuns(run) && !anyNormRuns(run)) run.lone = odd ? "odd" : "even";
    run.results.noteRun(q, g, precision, steps);
    run.results.noteSetting(run.threads, arrayModeName(run.arrays));
    *begun = true;
    // Over ranks, every check before the work is agreed: the lock and the
    // files are rank 0's, the memory each machine's.
    Status ready;
    if (writes) ready = namesUsable(run);
    if (ready && writes) ready = takeLock(run);
    if (ready && writes) {
        ready = Manifest::open(basename, q, run.n, &run.ownManifest);
        if (ready) run.manifest = &*run.ownManifest;
    }
    if (ready && !reportOnly(run)) ready = ranks ? ranks->fits(run) : fitsUpFront(run);
    if (ranks) ready = ranks->agree(ready);
    if (!ready) return ready;

    WorkArrays work;
    MemoryArrays inMemory;
    if (memory && !ranks && !reportOnly(run))
        if (Status s = makeMemoryArrays(run, inMemory); !s) return s;
    if (!memory && !reportOnly(run))
        if (Status s = makeWorkArrays(run, work); !s) return s;
    if (!memory && (forwardRuns(run, oddHalf) || forwardRuns(run, evenHalf)))
        if (Status s = prepareForward(run, work); !s) return s;

    // The first half of a split run: this run computes one half, and the
    // other has no record yet.  Its report follows once that half exists.
    // The other half may be running beside this one: whether its record
    // exists is asked again once this half's record is written, so that of
    // two halves that run at once the one that ends last reports.
    const Half* waitingFor = nullptr;
    ResultRecord oddRecord, evenRecord;
    const auto readOther = [&](const Half& half, ResultRecord* record) {
        return readHalfRecord(basename, half.recordSuffix, run.owner(), record);
    };
    for (auto [half, record] : {std::pair{&oddHalf, &oddRecord}, std::pair{&evenHalf, &evenRecord}}) {
        if (halfRuns(run, *half)) {
            if (Status s = ranks    ? ranks->computeHalf(run, *half, record)
                           : memory ? computeHalfInMemory(run, *half, inMemory, record)
                                    : computeHalf(run, *half, work, record);
                !s)
                return s;
        } else if (waitsFor(run, *half)) {
            waitingFor = half;
        } else if (Status s = readOther(*half, record); !s) {
            return s;
        }
    }
    if (waitingFor && !waitsFor(run, *waitingFor)) {
        if (Status s = readOther(*waitingFor, waitingFor == &oddHalf ? &oddRecord : &evenRecord); !s) return s;
        waitingFor = nullptr;
    }

    if (Status s = work.releaseAll(); !s) return s;
    if (Status s = inMemory.releaseAll(); !s) return s;
    if (ranks)
        if (Status s = ranks->release(); !s) return s;

    if (Status s = inversePhase(run); !s) return s;
    finishThreads();
    if (Status s = normsPhase(run); !s) return s;
    // The report is rank 0's.
    if (!writes) return {};

    if (waitingFor) {
        splitHalfDone(run, *waitingFor);
        return {};
    }
    if (Status s = recordFinite(oddRecord, "odd"); !s) return s;
    if (Status s = recordFinite(evenRecord, "even"); !s) return s;
    const ReportValues report = computeReport(q, run.n, run.N, run.divisors, oddRecord, evenRecord);
    const Status reported = printResults(report);
    run.results.noteReport(report);
    const AprioriNorms expected = aprioriNorms(q, precision);
    printApriori(expected, stdout);
    run.results.noteApriori(expected);
    return joined(reported, run.results.write(basename));
}
