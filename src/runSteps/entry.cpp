// The entry of the programs: the single arguments, the numeric arguments
// and the processor time of the whole run.
#include "output/texts.h"
#include "output/usage.h"
#include "run/driver.h"
#include "run/estimate.h"
#include "run/needs.h"
#include "run/ranks.h"
#include "runSteps/entry.h"
#include "numtheory/checks.h"
#include "parallel/threads.h"
#include "type/status.h"
#include "type/streams.h"
#include "special/table.h"
#include "type/type.h"
#include "version/version.h"

#include <omp.h>

#include <cerrno>
#include <cinttypes>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

// The largest precision the series of S can be summed to: it takes
// precision + 10 terms, and the table holds that many coefficients.
constexpr long maxPrecision = static_cast<long>(builtInCoefficients) - 10;

// A whole decimal number: digits only (no sign, blank, point or anything
// after them) and at most `limit`.  Anything else is refused with the text
// as typed, since strtol would stop at the first non-digit or saturate and
// the run would go on with a number the user never gave.
static Status wholeNumber(const char* what, const char* text, uint64_t limit, uint64_t* out)
{
    const char* why = nullptr;
    uint64_t v = 0;
    if (*text == '\0') why = "is empty";
    for (const char* c = text; !why && *c; ++c) {
        if (*c < '0' || *c > '9') {
            why = "is not a whole decimal number (digits only)";
        } else {
            const uint64_t digit = static_cast<uint64_t>(*c - '0');
            if (v > (limit - digit) / 10) why = "is too large";
            else v = 10 * v + digit;
        }
    }
    if (why) return failure("main(): %s = \"%s\" %s. Giving up\n", what, text, why);
    *out = v;
    return {};
}

// The way the program ends on refused input: the message, then status 1
// (a run that had begun reports its time first, below).
[[noreturn]] static void giveUp(const Status& status)
{
    std::fputs(status.message().c_str(), stderr);
    std::exit(1);
}

// What COMPUTE of q needs, as key = value lines on standard output, before
// a run is started: the peak memory of either mode and the array files of
// the files mode, for the thread count RUNSTEPS_THREADS gives.
static Status estimate(const char* text)
{
    uint64_t q = 0;
    if (Status s = wholeNumber("q", text, INT64_MAX, &q); !s) return s;
    if (q < 3 || q > static_cast<uint64_t>(qLimit) || !isPrime(q))
        return failure("main(): q = %s is not an odd prime up to %" PRId64 ". Giving up\n", text, qLimit);
    int threads = 0;
    if (Status s = requestedThreads(&threads); !s) return s;
    const auto qi = static_cast<int64_t>(q);
    std::printf("q = %" PRId64 "\n", qi);
    std::printf("threads = %d\n", threads);
    std::printf("memory_bytes_files = %" PRIu64 "\n", needs::memoryBytesFiles(qi, threads));
    std::printf("memory_bytes_memory = %" PRIu64 "\n", needs::memoryBytesMemory(qi, threads));
    std::printf("disk_bytes_files = %" PRIu64 "\n", needs::diskBytesFiles(qi));
    // The calibration starts threads of its own; the run's count is set
    // for it as for a run.
    if (Status s = startThreads(&threads); !s) return s;
    double seconds = 0;
    const Status timed = estimateSeconds(qi, threads, "/proc/self/exe", &seconds);
    finishThreads();
    if (!timed) return timed;
    std::printf("seconds = %.3g\n", seconds);
    return {};
}

int runStepsEntry(int argc, char** argv, Ranks* ranks)
{
    // A file-size limit (ulimit -f) would end the process with SIGXFSZ at
    // the first write past it; ignored, that write fails with EFBIG and the
    // run says so like any other failed write.
    std::signal(SIGXFSZ, SIG_IGN);
    // Likewise a closed pipe on standard output: the write fails with EPIPE
    // and the run ends with status 1 instead of SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    holdStandardDescriptors();
    // The texts asked for are the whole result of these runs: one that
    // could not be written (> /dev/full, a closed pipe) fails them.
    const auto answered = [] {
        if (Status s = finishStandardOutput("main()"); !s) giveUp(s);
        std::exit(0);
    };
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        help(argv[0]);
        answered();
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s %s (%s)\n", texts.program, programVersion(), texts.typeName);
        answered();
    }
    if (argc == 3 && std::strcmp(argv[1], "--estimate") == 0) {
        if (Status s = estimate(argv[2]); !s) giveUp(s);
        answered();
    }
    if (argc == 2 && std::strncmp(argv[1], "--describe", 10) == 0) {
        describe();
        answered();
    }
    if (argc != 6) {
        // The usage text is the message of a command line of the wrong length.
        usage(argv[0]);
        giveUp(Status::failure(""));
    }
    // The report is flushed line by line: a run that fails late (a file it
    // cannot write, a fault) has already delivered every line it printed.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Threads are set up inside the run: the start is read on the clock
    // that the end is read on.
    const double startClock = static_cast<double>(std::clock()), startWall = omp_get_wtime() * 1e6;
    uint64_t q = 0, g = 0, precisionArg = 0;
    if (Status s = wholeNumber("q", argv[1], INT64_MAX, &q); !s) giveUp(s);
    if (Status s = wholeNumber("g", argv[2], INT64_MAX, &g); !s) giveUp(s);
    if (Status s = wholeNumber("precision", argv[3], INT32_MAX, &precisionArg); !s) giveUp(s);
    // runsteps-quad always works at 128 bits.  runsteps-ext sums the series
    // of S to the bits asked for: none is no series at all, and more than
    // the table holds would silently stop at its end.
    const bool asAsked = texts.forcedPrecision == 0;
    if (asAsked && (precisionArg < 1 || precisionArg > static_cast<uint64_t>(maxPrecision)))
        giveUp(failure("main(): precision = %s is outside 1 ... %ld, the bits the series of S can carry. Giving up\n",
                       argv[3], maxPrecision));
    if (Status s = stepsKnown(argv[5]); !s) giveUp(s);
    // Both texts reach the results file, whose strings are UTF-8; the base
    // name also names every file of the run.  Refused before anything runs
    // rather than found at the end, when the results file is written.
    for (const auto& [what, text] : {std::pair{"base name", argv[4]}, std::pair{"steps", argv[5]}})
        if (!isUtf8(text))
            giveUp(failure("main(): the %s holds bytes that are not UTF-8 text; the results file cannot carry them. "
                           "Giving up\n",
                           what));
    const int precision = asAsked ? static_cast<int>(precisionArg) : texts.forcedPrecision;
    if (asAsked && precision < 64)
        std::fprintf(stderr,
                     "main(): WARNING: precision = %d: the series of S carries %d bits, fewer than the "
                     "64 of this build; the even half is right to about 2^-%d only\n",
                     precision, precision, precision);
    if (*texts.banner) std::puts(texts.banner);
    std::printf("main steps: %s\n", argv[5]);
    bool begun = false;
    Status run =
        runComputation(static_cast<int64_t>(q), static_cast<int64_t>(g), precision, argv[4], argv[5], &begun, ranks);
    // Over ranks, the outcome of every rank for all: a failure that came
    // up on one after the last collective step reaches the others.
    if (ranks && begun) run = ranks->settle(run);
    // Refused input ends the program at once; a run that had begun and
    // ended early says why, and reports its time like any other run.
    if (!run && !begun) giveUp(run);
    if (!run) std::fputs(run.message().c_str(), stderr);
    if (stageClockIsWall())
        print_time("TOTAL TIME", startWall, stageClock());
    else
        print_time("TOTAL TIME", startClock, stageClock());
    // The report is the run's result: output that did not arrive (a closed
    // pipe, a full disk under a redirection) makes the run a failure.
    if (Status s = finishStandardOutput("main()"); !s) giveUp(s);
    return run ? 0 : 1;
}
