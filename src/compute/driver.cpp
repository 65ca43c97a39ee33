// The step driver.  A run goes through its stages in one fixed order,
// whatever the order of the keywords: set-up, transform set-up, odd half,
// even half, release, inverse phase, FFT clean-up, norms, final report.
// Every stage leaves its output in files named after the base name, so a
// later run can take them up instead of computing them again.
#include "compute/driver.h"

#include "compute/checks.h"
#include "compute/divisors.h"
#include "compute/json.h"
#include "compute/norms.h"
#include "compute/report.h"
#include "compute/results.h"
#include "compute/sequences.h"
#include "compute/threads.h"
#include "compute/transforms.h"
#include "mmap/manifest.h"
#include "mmap/mmap.h"
#include "s/record.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <strings.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

int dostep(const char* keyword, const char* steps) { return strcasestr(steps, keyword) != nullptr; }

bool stepsKnown(const char* steps)
{
    for (const char* k : stepKeywords)
        if (dostep(k, steps)) return true;
    std::fprintf(stderr, "main(): the steps \"%s\" name no step; the steps are", steps);
    for (std::size_t i = 0; i < std::size(stepKeywords); ++i)
        std::fprintf(stderr, "%s %s", i ? "," : "", stepKeywords[i]);
    std::fputs(". Giving up\n", stderr);
    return false;
}

namespace {

// What a run keeps from its set-up to its end.
struct Run {
    int64_t q, g;
    int precision;
    const char* basename;
    const char* steps;
    int64_t n;
    uint64_t N;
    int64_t* divisors;
    bool computeAll;

    bool has(const char* keyword) const { return dostep(keyword, steps) != 0; }
};

// The transform set-up: two work arrays over "-IN" and "-OUT" and, when a
// forward step will run, the forward plan.
struct WorkArrays {
    Complex* fftin = nullptr;
    Complex* fftout = nullptr;
    int fdIn = -1, fdOut = -1;
};

// One input sequence of a half: its keywords, its files and its two steps.
struct Sequence {
    const char* makeKeyword;
    const char* forwardKeyword;
    const char* sequenceSuffix;
    const char* transformSuffix;
    std::function<Complex*(const Run&, Complex* fftin, int* fd)> make;
    Complex* (*forward)(Complex*, Complex*, Plan, int64_t, const char*, int*);
};

// One half of the computation: its two sequences and its result.
struct Half {
    const char* title;
    const char* resultKeyword;
    const char* recordSuffix;
    bool announceMapping;  // the odd half names every stored file it maps
    Pair pair;             // how its two forward transforms share one
    Sequence first, second;
    // result(first transform, second transform); the even result takes its
    // second sequence's transform first.
    std::function<ResultRecord(const Run&, const Complex* first, const Complex* second)> result;
};

const Half oddHalf{
    "COMPUTE ODD\n", "ODDRESULT", "-oddresult", true, Pair::Odd,
    {"MKLGODD", "FFTLGODD", ARRAY_SUFFIX("-LGodd"), ARRAY_SUFFIX("-fftLGodd"),
     [](const Run& r, Complex* in, int* fd) { return mkLGodd(in, r.n, r.q, r.g, r.basename, fd); },
     fftLGodd},
    {"MKAK", "FFTAK", ARRAY_SUFFIX("-ak"), ARRAY_SUFFIX("-fftAK"),
     [](const Run& r, Complex* in, int* fd) { return mkAK(in, r.n, r.q, r.g, r.basename, fd); },
     fftAK},
    [](const Run& r, const Complex* lgodd, const Complex* ak) {
        announceResult(Parity::odd);
        const HalfResult result = oddResult(lgodd, ak, r.n, r.q, r.N, r.divisors);
        printResult(result);
        return result.record;
    }};

const Half evenHalf{
    "COMPUTE EVEN\n", "EVENRESULT", "-evenresult", false, Pair::Even,
    {"MKS", "FFTS", ARRAY_SUFFIX("-S"), ARRAY_SUFFIX("-fftS"),
     [](const Run& r, Complex* in, int* fd) {
         return mkS(in, r.n, r.q, r.g, r.precision, r.basename, fd);
     },
     fftS},
    {"MKLGEVEN", "FFTLGEVEN", ARRAY_SUFFIX("-LGeven"), ARRAY_SUFFIX("-fftLGeven"),
     [](const Run& r, Complex* in, int* fd) { return mkLGeven(in, r.n, r.q, r.g, r.basename, fd); },
     fftLGeven},
    [](const Run& r, const Complex* s, const Complex* lgeven) {
        announceResult(Parity::even);
        const HalfResult result = evenResult(lgeven, s, r.n, r.q, r.N, r.divisors);
        printResult(result);
        return result.record;
    }};

bool halfRuns(const Run& run, const Half& half) { return run.computeAll || run.has(half.resultKeyword); }

bool forwardRuns(const Run& run, const Half& half)
{
    return halfRuns(run, half) &&
           (run.computeAll || run.has(half.first.forwardKeyword) || run.has(half.second.forwardKeyword));
}

Complex* mapStored(const Run& run, const Half& half, const char* suffix, int* fd)
{
    if (half.announceMapping) std::printf(" - Mapping %s in memory\n", suffix);
    return mapfile(suffix, run.basename, run.n, fd);
}

bool makes(const Run& run, const Sequence& seq) { return run.computeAll || run.has(seq.makeKeyword); }
bool transforms(const Run& run, const Sequence& seq) { return run.computeAll || run.has(seq.forwardKeyword); }

// The sequence of one member, made or mapped from its file.  With
// `intoInput` the work array fftin holds it afterwards too (a made
// sequence is made there; a stored one is copied there).
Complex* obtainSequence(const Run& run, const Half& half, const Sequence& seq, WorkArrays& work,
                        bool intoInput, int* fd)
{
    if (makes(run, seq)) return seq.make(run, work.fftin, fd);
    Complex* stored = mapStored(run, half, seq.sequenceSuffix, fd);
    if (stored && intoInput) std::memcpy(work.fftin, stored, sizeof(Complex) * static_cast<size_t>(run.n));
    return stored;
}

// The two steps of one sequence on their own.  Returns the transform
// (nullptr when it could not be had); the sequence mapping is left in
// *sequence.
Complex* runSequence(const Run& run, const Half& half, const Sequence& seq, WorkArrays& work,
                     Plan plan, Complex** sequence, int* fdSequence, int* fdTransform)
{
    const bool forward = transforms(run, seq);
    *sequence = obtainSequence(run, half, seq, work, forward, fdSequence);
    if (!forward) return mapStored(run, half, seq.transformSuffix, fdTransform);
    if (!*sequence) return nullptr;
    return seq.forward(work.fftin, work.fftout, plan, run.n, run.basename, fdTransform);
}

bool finite(Real x) { return x - x == 0; }

void release(Complex* array, int64_t n, int fd)
{
    if (array) unmap_File2Array(array, static_cast<uint64_t>(n), fd);
}

// The transforms of a half.  When both of its forward steps run, its two
// sequences share one transform: the first is read from its file's
// mapping, the second from fftin, and neither mapping is needed once the
// pair is packed.  Otherwise each sequence takes its own steps.  false
// when a sequence or a transform could not be had.
bool halfTransforms(const Run& run, const Half& half, WorkArrays& work, Plan plan, Complex** trA, int* fdTrA,
                    Complex** trB, int* fdTrB)
{
    Complex *seqA = nullptr, *seqB = nullptr;
    int fdSeqA = -1, fdSeqB = -1;
    bool ok = false;
    if (transforms(run, half.first) && transforms(run, half.second)) {
        seqA = obtainSequence(run, half, half.first, work, false, &fdSeqA);
        // The first sequence is read again only when the pair is packed:
        // its pages wait in the page cache meanwhile.
        if (seqA) releasePages(seqA, static_cast<uint64_t>(run.n), sizeof(Complex));
        if (seqA) seqB = obtainSequence(run, half, half.second, work, true, &fdSeqB);
        if (seqA && seqB) {
            release(seqB, run.n, fdSeqB);
            seqB = nullptr;
            ok = fftPair(half.pair, work.fftin, work.fftout, plan, run.n, seqA, run.basename, trA, fdTrA, trB,
                         fdTrB);
        }
    } else {
        *trA = runSequence(run, half, half.first, work, plan, &seqA, &fdSeqA, fdTrA);
        if (*trA) *trB = runSequence(run, half, half.second, work, plan, &seqB, &fdSeqB, fdTrB);
        ok = *trA && *trB;
    }
    release(seqA, run.n, fdSeqA);
    release(seqB, run.n, fdSeqB);
    return ok;
}

// Runs one half; false when a transform it needs could not be had.
bool computeHalf(const Run& run, const Half& half, WorkArrays& work, Plan plan, ResultRecord* record)
{
    std::fputs(half.title, stdout);
    Complex *trA = nullptr, *trB = nullptr;
    int fdTrA = -1, fdTrB = -1;
    if (!halfTransforms(run, half, work, plan, &trA, &fdTrA, &trB, &fdTrB)) return false;
    *record = half.result(run, trA, trB);
    writeResult(run.basename, half.recordSuffix, *record);
    writeResultAux(run.basename, half.recordSuffix, run.q, run.N, run.divisors, *record);
    release(trA, run.n, fdTrA);
    release(trB, run.n, fdTrB);
    return true;
}

bool makeWorkArrays(const Run& run, WorkArrays& work)
{
    work.fftin = mkfftin(run.n, run.basename, &work.fdIn);
    work.fftout = mkfftout(run.n, run.basename, &work.fdOut);
    return work.fftin && work.fftout;
}

void releaseWorkArrays(const Run& run, WorkArrays& work)
{
    release(work.fftin, run.n, work.fdIn);
    release(work.fftout, run.n, work.fdOut);
}

// The inverse phase: each saved transform back to its sequence.
struct Inverse {
    const char* header;
    const char* source;
    const char* result;
    const char* keyword;
};

const Inverse inverses[] = {
    {"INVERSE LGodd\n", ARRAY_SUFFIX("-fftLGodd"), ARRAY_SUFFIX("-fftLGodd_INV"), "ILGODD"},
    {"INVERSE AK\n", ARRAY_SUFFIX("-fftAK"), ARRAY_SUFFIX("-fftAK_INV"), "IAK"},
    {"INVERSE S\n", ARRAY_SUFFIX("-fftS"), ARRAY_SUFFIX("-fftS_INV"), "IS"},
    {"INVERSE LGeven\n", ARRAY_SUFFIX("-fftLGeven"), ARRAY_SUFFIX("-fftLGeven_INV"), "ILGEVEN"},
};

bool inverseRuns(const Run& run, const Inverse& inv)
{
    return run.has("ALL") || run.has("INV") || run.has(inv.keyword);
}

// false when its work arrays or its plan could not be made.
bool inversePhase(const Run& run)
{
    bool any = false;
    for (const Inverse& inv : inverses) any = any || inverseRuns(run, inv);
    if (!any) return true;
    WorkArrays work;
    if (!makeWorkArrays(run, work)) return false;
    Plan plan = mkinverseplan(work.fftin, work.fftout, run.n);
    if (!plan) return false;
    for (const Inverse& inv : inverses) {
        if (!inverseRuns(run, inv)) continue;
        std::fputs(inv.header, stdout);
        int fd = -1;
        fft_INV(work.fftin, work.fftout, plan, run.n, run.basename, inv.source, inv.result, &fd);
    }
    X(destroy_plan)(plan);
    releaseWorkArrays(run, work);
    return true;
}

// The norms phase: each sequence against its inverse-transformed copy.
struct NormOf {
    const char* header;
    const char* sequence;
    const char* inverse;
    int split;
    const char* label;
    const char* keyword;
};

const NormOf normsOrder[] = {
    {"\nNORM OF S ... \n", ARRAY_SUFFIX("-S"), ARRAY_SUFFIX("-fftS_INV"), 1, "S", "SNORM"},
    {"\nNORM OF AK ... \n", ARRAY_SUFFIX("-ak"), ARRAY_SUFFIX("-fftAK_INV"), 1, "AK", "AKNORM"},
    {"\nNORM OF LGODD ... \n", ARRAY_SUFFIX("-LGodd"), ARRAY_SUFFIX("-fftLGodd_INV"), 0, "LGodd", "LGODDNORM"},
    {"\nNORM OF LGEVEN ... \n", ARRAY_SUFFIX("-LGeven"), ARRAY_SUFFIX("-fftLGeven_INV"), 0, "LGeven", "LGEVENNORM"},
};

bool normRuns(const Run& run, const NormOf& norm)
{
    return run.has("ALL") || run.has("NORMS") || run.has(norm.keyword);
}

// false when a norm could not be measured (its files did not map: all
// zeros would look like a perfect round trip) or is no finite number.
bool normsPhase(const Run& run)
{
    for (const NormOf& norm : normsOrder) {
        if (!normRuns(run, norm)) continue;
        std::fputs(norm.header, stdout);
        Norms measure{};
        if (!computenormskahan(run.basename, norm.sequence, norm.inverse, run.n, &measure, norm.split)) {
            std::fprintf(stderr, "runComputation(): the norms of %s cannot be measured. Giving up\n", norm.label);
            return false;
        }
        printMeasure(norm.label, stdout, 0, measure);
        results::noteNorms(norm.label, measure);
        const Real all[] = {measure.NDIFF_2, measure.NBASE_2, measure.NDIFF_1, measure.NBASE_1,
                            measure.NDIFF_0, measure.NBASE_0, measure.invprec2, measure.invprec1,
                            measure.invprec0};
        for (Real x : all)
            if (!finite(x)) {
                std::fprintf(stderr, "runComputation(): a norm of %s is not a finite number. Giving up\n",
                             norm.label);
                return false;
            }
    }
    return true;
}

// A run that computes no half, no inverse and no norm (REPORT, or steps
// without any keyword) reports from the two record files alone and touches
// no array file, not even the work arrays.
bool reportOnly(const Run& run)
{
    if (halfRuns(run, oddHalf) || halfRuns(run, evenHalf)) return false;
    for (const Inverse& inv : inverses)
        if (inverseRuns(run, inv)) return false;
    for (const NormOf& norm : normsOrder)
        if (normRuns(run, norm)) return false;
    return true;
}

// Reads the divisor count, the first item of "divfile.res"; ends the
// process (status 1) when the file is missing, cannot be read or does not
// start with a whole number.
uint64_t readDivisorCount()
{
    const char* me = "runComputation()";
    FILE* f = std::fopen("divfile.res", "r");
    if (!f) {
        if (errno == ENOENT)
            std::fprintf(stderr, "%s: ERROR: File divfile.res doesn't exist\n", me);
        else
            std::fprintf(stderr, "%s: can't open \"divfile.res\": %s. Giving up\n", me, std::strerror(errno));
        std::exit(1);
    }
    uint64_t N = 0;
    std::string token;
    errno = 0;
    const bool read = readWholeNumber(f, &N, &token);
    const int error = std::ferror(f) ? errno : 0;
    std::fclose(f);
    if (error) {
        std::fprintf(stderr, "%s: can't read \"divfile.res\": %s. Giving up\n", me, std::strerror(error));
        std::exit(1);
    }
    if (!read) {
        // An empty file is an empty list, which the input checks refuse.
        if (token.empty()) return 0;
        std::fprintf(stderr, "%s: the divisor count of \"divfile.res\" is \"%s\", not a whole decimal number below 2^63. Giving up\n",
                     me, token.c_str());
        std::exit(1);
    }
    return N;
}

// Loads the divisor list and refuses input that would make every result
// wrong, before any array file or record file is touched.
int64_t* loadDivisors(const Run& run)
{
    if (!checkModulus(run.q, run.g)) std::exit(1);
    const uint64_t most = divisorCount(static_cast<uint64_t>(run.q - 1));
    if (run.N > most) {
        std::fprintf(stderr,
                     "runComputation(): \"divfile.res\" announces %" PRIu64 " divisors but q - 1 = %" PRId64
                     " has only %" PRIu64 ". Giving up\n",
                     run.N, run.q - 1, most);
        std::exit(1);
    }
    if (run.N == 0 && !checkDivisorList(run.q, 0, nullptr)) std::exit(1);
    int64_t* divisors = static_cast<int64_t*>(X(malloc)(sizeof(int64_t) * run.N));
    if (!divisors) {
        std::fprintf(stderr, "runComputation(): unable to allocate the divisor list. Giving up\n");
        std::exit(1);
    }
    std::puts("\n ******  DIVISORS ");
    if (!getDivisors(divisors, static_cast<int64_t>(run.N)) || !checkDivisorList(run.q, run.N, divisors)) {
        X(free)(divisors);
        std::exit(1);
    }
    return divisors;
}

// The suffixes of every file a run may make under its base name.
const char* const madeSuffixes[] = {
    ARRAY_SUFFIX("-IN"),        ARRAY_SUFFIX("-OUT"),          ARRAY_SUFFIX("-LGodd"),
    ARRAY_SUFFIX("-fftLGodd"),  ARRAY_SUFFIX("-ak"),           ARRAY_SUFFIX("-fftAK"),
    ARRAY_SUFFIX("-S"),         ARRAY_SUFFIX("-fftS"),         ARRAY_SUFFIX("-LGeven"),
    ARRAY_SUFFIX("-fftLGeven"), ARRAY_SUFFIX("-fftLGodd_INV"), ARRAY_SUFFIX("-fftAK_INV"),
    ARRAY_SUFFIX("-fftS_INV"),  ARRAY_SUFFIX("-fftLGeven_INV"), "-oddresult", "-evenresult",
    "-oddresult.aux",           "-evenresult.aux",             ".lock", ".manifest", ".manifest.tmp",
};

// The longest name the array and record layers form (mallocFilename).
constexpr std::size_t longestName = 255;

// Every name the run may make fits, before the first stage: a name found
// too long only when its stage comes would end a run of hours.
bool namesFit(const Run& run)
{
    for (const char* suffix : madeSuffixes) {
        const std::size_t length = std::strlen(run.basename) + std::strlen(suffix);
        if (length > longestName) {
            std::fprintf(stderr,
                         "runComputation(): the file name %s%s would have %zu characters, more than %zu. Giving up\n",
                         run.basename, suffix, length, longestName);
            return false;
        }
    }
    return true;
}

// The run lock: flock on basename + ".lock", taken before any file of the
// run is touched and held (the descriptor stays open) until the process
// ends.  Two runs under one base name would write into each other's
// shared mappings.  The file itself stays: removing it would let a third
// run lock a new file while a second still waits on the old one.
bool takeLock(const Run& run)
{
    const std::string name = std::string(run.basename) + ".lock";
    const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd == -1) {
        std::fprintf(stderr, "runComputation(): can't open the lock %s: %s. Giving up\n", name.c_str(),
                     std::strerror(errno));
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK)
            std::fprintf(stderr, "runComputation(): another run holds the lock %s (same base name in this folder). "
                         "Giving up\n", name.c_str());
        else
            std::fprintf(stderr, "runComputation(): can't lock %s: %s. Giving up\n", name.c_str(),
                         std::strerror(error));
        close(fd);
        return false;
    }
    return true;
}

// Every member of a record is a finite number; otherwise (a damaged record
// file) a message names the half, and the report is not made.
bool recordFinite(const ResultRecord& r, const char* half)
{
    if (recordIsFinite(r)) return true;
    std::fprintf(stderr, "runComputation(): the %s record holds a value that is not a finite number. Giving up\n", half);
    return false;
}

bool exists(const std::string& name) { return access(name.c_str(), F_OK) == 0; }

// The half other than this one runs in this run.
bool otherHalfRuns(const Run& run, const Half& half) { return halfRuns(run, &half == &oddHalf ? evenHalf : oddHalf); }

// The record file of the half, or its companion, is there to be read.
bool recordExists(const Run& run, const Half& half)
{
    const std::string record = std::string(run.basename) + half.recordSuffix;
    return exists(record) || exists(record + ".aux");
}

// The end of the first half of a split run, which succeeded: it says that
// the report waits for the other half, and removes the work files "-IN" and
// "-OUT", which hold nothing a later run takes up.  Returns the status 0.
int splitHalfDone(const Run& run, const Half& waitingFor)
{
    for (const char* suffix : {ARRAY_SUFFIX("-IN"), ARRAY_SUFFIX("-OUT")}) {
        const std::string name = std::string(run.basename) + suffix;
        if (std::remove(name.c_str()) != 0 && errno != ENOENT)
            std::fprintf(stderr, "runComputation(): WARNING: can't remove %s: %s\n", name.c_str(),
                         std::strerror(errno));
    }
    const bool oddWaits = &waitingFor == &oddHalf;
    std::printf("runComputation(): the %s half is done; the report follows once the %s half exists "
                "(%s with the base name %s)\n",
                oddWaits ? "even" : "odd", oddWaits ? "odd" : "even", waitingFor.resultKeyword, run.basename);
    return 0;
}

}  // namespace

int runComputation(int64_t q, int64_t g, int precision, const char* basename, const char* steps)
{
    if (!startThreads()) std::exit(1);
    std::printf("%s: steps: %s\n", prof::driverName, steps);
    Run run{q, g, precision, basename, steps, (q - 1) / 2, readDivisorCount(), nullptr, false};
    run.divisors = loadDivisors(run);
    // The divisor list is released on every way out of the run.
    const struct Release {
        int64_t* list;
        ~Release() { X(free)(list); }
    } releaseDivisors{run.divisors};
    run.computeAll = run.has("ALL") || run.has("COMPUTE");
    results::noteRun(q, g, precision, steps);
    if (!namesFit(run) || !takeLock(run) || !manifestBegin(basename, q, run.n)) return 1;

    WorkArrays work;
    if (!reportOnly(run) && !makeWorkArrays(run, work)) return 1;
    Plan plan = nullptr;
    if (forwardRuns(run, oddHalf) || forwardRuns(run, evenHalf)) {
        plan = mkplan(work.fftin, work.fftout, run.n);
        if (!plan) return 1;
    }

    // The first half of a split run: this run computes one half, and the
    // other has no record yet.  Its report follows once that half exists.
    const Half* waitingFor = nullptr;
    ResultRecord odd, even;
    for (auto [half, record] : {std::pair{&oddHalf, &odd}, std::pair{&evenHalf, &even}}) {
        if (halfRuns(run, *half)) {
            if (!computeHalf(run, *half, work, plan, record)) return 1;
        } else if (otherHalfRuns(run, *half) && !recordExists(run, *half)) {
            waitingFor = half;
        } else {
            *record = readHalfRecord(basename, half->recordSuffix, q, run.N, run.divisors);
        }
    }

    if (plan) X(destroy_plan)(plan);
    releaseWorkArrays(run, work);

    if (!inversePhase(run)) return 1;
    finishThreads();
    if (!normsPhase(run)) return 1;

    if (waitingFor) return splitHalfDone(run, *waitingFor);
    if (!recordFinite(odd, "odd") || !recordFinite(even, "even")) return 1;
    const Status reported = printResults(q, run.n, run.N, run.divisors, odd, even);
    if (!reported) std::fputs(reported.message().c_str(), stderr);
    apriori(q, precision, stdout);
    const bool written = results::write(basename);
    return reported && written ? 0 : 1;
}
