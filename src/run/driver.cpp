// The step driver.  A run goes through its stages in one fixed order,
// whatever the order of the keywords: set-up, transform set-up, odd half,
// even half, release, inverse phase, FFT clean-up, norms, final report.
// Every stage leaves its output in files named after the base name, so a
// later run can take them up instead of computing them again.
#include "run/driver.h"

#include "numtheory/checks.h"
#include "numtheory/divisors.h"
#include "output/json.h"
#include "results/norms.h"
#include "output/report.h"
#include "results/results.h"
#include "sequences/sequences.h"
#include "parallel/threads.h"
#include "fft/transforms.h"
#include "storage/manifest.h"
#include "storage/mmap.h"
#include "records/record.h"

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

Status stepsKnown(const char* steps)
{
    for (const char* k : stepKeywords)
        if (dostep(k, steps)) return {};
    std::string text = std::string("main(): the steps \"") + steps + "\" name no step; the steps are";
    for (std::size_t i = 0; i < std::size(stepKeywords); ++i) text += std::string(i ? "," : "") + " " + stepKeywords[i];
    return Status::failure(text + ". Giving up\n");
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

// Releases a mapping the run holds (none: nothing to do).
Status release(Complex* array, int64_t n, int fd)
{
    if (!array) return {};
    return unmap_File2Array(array, static_cast<uint64_t>(n), fd);
}

// The transform set-up: two work arrays over "-IN" and "-OUT" and, when a
// forward step will run, the forward plan.  Whatever is still held when
// the set-up goes out of scope (a stage failed) is released then.
struct WorkArrays {
    Complex* fftin = nullptr;
    Complex* fftout = nullptr;
    int fdIn = -1, fdOut = -1;
    int64_t n = 0;
    Plan plan = nullptr;
    // The split transform of the pairs when n has one; otherwise, with
    // several threads, the forward plan while it is being made.
    std::unique_ptr<SplitTransform> split;
    PendingPlan pending;

    WorkArrays() = default;
    WorkArrays(const WorkArrays&) = delete;
    WorkArrays& operator=(const WorkArrays&) = delete;
    ~WorkArrays() { (void)releaseAll(); }

    Status releaseAll()
    {
        pending.discard();
        split.reset();
        if (plan) X(destroy_plan)(plan);
        plan = nullptr;
        const Status in = release(fftin, n, fdIn);
        const Status out = release(fftout, n, fdOut);
        fftin = fftout = nullptr;
        return in ? out : in;
    }
};

// One input sequence of a half: its keywords, its files and its two steps.
struct Sequence {
    const char* makeKeyword;
    const char* forwardKeyword;
    const char* sequenceSuffix;
    const char* transformSuffix;
    std::function<Status(const Run&, Complex* fftin, int* fd, Complex** sequence)> make;
    Status (*forward)(Complex*, Complex*, Plan, int64_t, const char*, int*, Complex**, const SplitTransform*);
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
     [](const Run& r, Complex* in, int* fd, Complex** out) { return mkLGodd(in, r.n, r.q, r.g, r.basename, fd, out); },
     fftLGodd},
    {"MKAK", "FFTAK", ARRAY_SUFFIX("-ak"), ARRAY_SUFFIX("-fftAK"),
     [](const Run& r, Complex* in, int* fd, Complex** out) { return mkAK(in, r.n, r.q, r.g, r.basename, fd, out); },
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
     [](const Run& r, Complex* in, int* fd, Complex** out) {
         return mkS(in, r.n, r.q, r.g, r.precision, r.basename, fd, out);
     },
     fftS},
    {"MKLGEVEN", "FFTLGEVEN", ARRAY_SUFFIX("-LGeven"), ARRAY_SUFFIX("-fftLGeven"),
     [](const Run& r, Complex* in, int* fd, Complex** out) { return mkLGeven(in, r.n, r.q, r.g, r.basename, fd, out); },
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

Status mapStored(const Run& run, const Half& half, const char* suffix, int* fd, Complex** array)
{
    if (half.announceMapping) std::printf(" - Mapping %s in memory\n", suffix);
    return mapfile(suffix, run.basename, run.n, fd, array);
}

bool makes(const Run& run, const Sequence& seq) { return run.computeAll || run.has(seq.makeKeyword); }
bool transforms(const Run& run, const Sequence& seq) { return run.computeAll || run.has(seq.forwardKeyword); }

// The half's two sequences go through one transform (fftPair).
bool pairs(const Run& run, const Half& half)
{
    return halfRuns(run, half) && transforms(run, half.first) && transforms(run, half.second);
}

// The sequence of one member, made into its file or mapped from it.  With
// `intoInput` the work array fftin holds a copy of it afterwards.
Status obtainSequence(const Run& run, const Half& half, const Sequence& seq, WorkArrays& work, bool intoInput,
                      int* fd, Complex** sequence)
{
    if (makes(run, seq)) {
        if (Status s = seq.make(run, work.fftin, fd, sequence); !s) return s;
    } else if (Status s = mapStored(run, half, seq.sequenceSuffix, fd, sequence); !s) {
        return s;
    }
    if (intoInput) std::memcpy(work.fftin, *sequence, sizeof(Complex) * static_cast<size_t>(run.n));
    return {};
}

// The two steps of one sequence on their own: the transform in
// *transform, the sequence mapping left in *sequence.
Status runSequence(const Run& run, const Half& half, const Sequence& seq, WorkArrays& work, Complex** sequence,
                   int* fdSequence, Complex** transform, int* fdTransform)
{
    const bool forward = transforms(run, seq);
    const Status obtained = obtainSequence(run, half, seq, work, forward, fdSequence, sequence);
    if (!forward) {
        // The transform is stored, and the sequence beside it is not used:
        // a stored sequence that cannot be mapped is said and passed over.
        if (!obtained) {
            if (makes(run, seq)) return obtained;
            std::fputs(obtained.message().c_str(), stderr);
        }
        return mapStored(run, half, seq.transformSuffix, fdTransform, transform);
    }
    if (!obtained) return obtained;
    if (Status s = work.pending.take(&work.plan); !s) return s;
    return seq.forward(work.fftin, work.fftout, work.plan, run.n, run.basename, fdTransform, transform,
                       work.split.get());
}

bool finite(Real x) { return x - x == 0; }

// The transforms of a half.  When both of its forward steps run, its two
// sequences share one transform: both are read from their files'
// mappings, and neither is needed once the pair is packed.  Otherwise each
// sequence takes its own steps.
Status halfTransforms(const Run& run, const Half& half, WorkArrays& work, Complex** trA, int* fdTrA, Complex** trB,
                      int* fdTrB)
{
    Complex *seqA = nullptr, *seqB = nullptr;
    int fdSeqA = -1, fdSeqB = -1;
    Status made;
    if (pairs(run, half)) {
        made = obtainSequence(run, half, half.first, work, false, &fdSeqA, &seqA);
        // The first sequence is read again only when the pair is packed:
        // its pages wait in the page cache meanwhile.
        if (made) releasePages(seqA, static_cast<uint64_t>(run.n), sizeof(Complex));
        if (made) made = obtainSequence(run, half, half.second, work, false, &fdSeqB, &seqB);
        if (made) made = work.pending.take(&work.plan);
        if (made)
            made = fftPair(half.pair, work.fftin, work.fdIn, work.fftout, work.plan, work.split.get(), run.n, seqA,
                           seqB, run.basename, trA, fdTrA, trB, fdTrB);
    } else {
        made = runSequence(run, half, half.first, work, &seqA, &fdSeqA, trA, fdTrA);
        if (made) made = runSequence(run, half, half.second, work, &seqB, &fdSeqB, trB, fdTrB);
    }
    const Status releasedA = release(seqA, run.n, fdSeqA);
    const Status releasedB = release(seqB, run.n, fdSeqB);
    if (!made) return made;
    return releasedA ? releasedB : releasedA;
}

// Runs one half: its transforms, its result and its two record files.
Status computeHalf(const Run& run, const Half& half, WorkArrays& work, ResultRecord* record)
{
    std::fputs(half.title, stdout);
    Complex *trA = nullptr, *trB = nullptr;
    int fdTrA = -1, fdTrB = -1;
    Status done = halfTransforms(run, half, work, &trA, &fdTrA, &trB, &fdTrB);
    if (done) {
        *record = half.result(run, trA, trB);
        done = writeResult(run.basename, half.recordSuffix, *record);
    }
    if (done) done = writeResultAux(run.basename, half.recordSuffix, run.q, run.N, run.divisors, *record);
    const Status releasedA = release(trA, run.n, fdTrA);
    const Status releasedB = release(trB, run.n, fdTrB);
    if (!done) return done;
    return releasedA ? releasedB : releasedA;
}

// Both work arrays are made even when the first fails (each says what
// went wrong with it).
Status makeWorkArrays(const Run& run, WorkArrays& work)
{
    work.n = run.n;
    const Status in = mkfftin(run.n, run.basename, &work.fdIn, &work.fftin);
    const Status out = mkfftout(run.n, run.basename, &work.fdOut, &work.fftout);
    if (!in && !out) return joined(in, out);
    return in ? out : in;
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

Status inversePhase(const Run& run)
{
    bool any = false;
    for (const Inverse& inv : inverses) any = any || inverseRuns(run, inv);
    if (!any) return {};
    WorkArrays work;
    if (Status s = makeWorkArrays(run, work); !s) return s;
    if (Status s = mkinverseplan(work.fftin, work.fftout, run.n, &work.plan); !s) return s;
    for (const Inverse& inv : inverses) {
        if (!inverseRuns(run, inv)) continue;
        std::fputs(inv.header, stdout);
        int fd = -1;
        if (Status s = fft_INV(work.fftin, work.fftout, work.plan, run.n, run.basename, inv.source, inv.result, &fd);
            !s)
            return s;
    }
    return work.releaseAll();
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

// A failure when a norm could not be measured (its files did not map: all
// zeros would look like a perfect round trip) or is no finite number.
Status normsPhase(const Run& run)
{
    for (const NormOf& norm : normsOrder) {
        if (!normRuns(run, norm)) continue;
        std::fputs(norm.header, stdout);
        Norms measure{};
        if (Status s = computenormskahan(run.basename, norm.sequence, norm.inverse, run.n, &measure, norm.split); !s)
            return joined(s, failure("runComputation(): the norms of %s cannot be measured. Giving up\n",
                                      norm.label));
        printMeasure(norm.label, stdout, 0, measure);
        results::noteNorms(norm.label, measure);
        const Real all[] = {measure.NDIFF_2, measure.NBASE_2, measure.NDIFF_1, measure.NBASE_1,
                            measure.NDIFF_0, measure.NBASE_0, measure.invprec2, measure.invprec1,
                            measure.invprec0};
        for (Real x : all)
            if (!finite(x))
                return failure("runComputation(): a norm of %s is not a finite number. Giving up\n", norm.label);
    }
    return {};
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

// Reads the divisor count, the first item of "divfile.res"; a failure when
// the file is missing, cannot be read or does not start with a whole
// number.
Status readDivisorCount(uint64_t* count)
{
    const char* me = "runComputation()";
    *count = 0;
    FILE* f = std::fopen("divfile.res", "r");
    if (!f) {
        if (errno == ENOENT) return failure("%s: ERROR: File divfile.res doesn't exist\n", me);
        return failure("%s: can't open \"divfile.res\": %s. Giving up\n", me, std::strerror(errno));
    }
    uint64_t N = 0;
    std::string token;
    errno = 0;
    const bool read = readWholeNumber(f, &N, &token);
    const int error = std::ferror(f) ? errno : 0;
    std::fclose(f);
    if (error) return failure("%s: can't read \"divfile.res\": %s. Giving up\n", me, std::strerror(error));
    if (!read) {
        // An empty file is an empty list, which the input checks refuse.
        if (token.empty()) return {};
        return failure("%s: the divisor count of \"divfile.res\" is \"%s\", not a whole decimal number below 2^63. "
                       "Giving up\n",
                       me, token.c_str());
    }
    *count = N;
    return {};
}

// Loads the divisor list into *list (the caller frees it) and refuses
// input that would make every result wrong, before any array file or
// record file is touched.
Status loadDivisors(const Run& run, int64_t** list)
{
    *list = nullptr;
    if (Status status = checkModulus(run.q, run.g); !status) return status;
    const uint64_t most = countDivisors(static_cast<uint64_t>(run.q - 1));
    if (run.N > most)
        return failure("runComputation(): \"divfile.res\" announces %" PRIu64 " divisors but q - 1 = %" PRId64
                       " has only %" PRIu64 ". Giving up\n",
                       run.N, run.q - 1, most);
    if (run.N == 0) return checkDivisorList(run.q, 0, nullptr);  // an empty list never passes
    int64_t* divisors = static_cast<int64_t*>(X(malloc)(sizeof(int64_t) * run.N));
    if (!divisors) return failure("runComputation(): unable to allocate the divisor list. Giving up\n");
    std::puts("\n ******  DIVISORS ");
    Status status = getDivisors(divisors, static_cast<int64_t>(run.N));
    if (status) status = checkDivisorList(run.q, run.N, divisors);
    if (!status) {
        X(free)(divisors);
        return status;
    }
    *list = divisors;
    return {};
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

// Every name the run may make fits, before the first stage: a name found
// too long only when its stage comes would end a run of hours.
Status namesFit(const Run& run)
{
    for (const char* suffix : madeSuffixes) {
        const std::size_t length = std::strlen(run.basename) + std::strlen(suffix);
        if (length > maxFilenameLength)
            return failure("runComputation(): the file name %s%s would have %zu characters, more than %zu. Giving up\n",
                           run.basename, suffix, length, maxFilenameLength);
    }
    return {};
}

// The name basename + suffix of a run, whose names all fit (namesFit).
std::string nameFile(const Run& run, const char* suffix)
{
    std::string name;
    (void)joinFilename(run.basename, suffix, &name);
    return name;
}

// The run lock: flock on basename + ".lock", taken before any file of the
// run is touched and held (the descriptor stays open) until the process
// ends.  Two runs under one base name would write into each other's
// shared mappings.  The file itself stays: removing it would let a third
// run lock a new file while a second still waits on the old one.
Status takeLock(const Run& run)
{
    const std::string name = nameFile(run, ".lock");
    const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd == -1)
        return failure("runComputation(): can't open the lock %s: %s. Giving up\n", name.c_str(), std::strerror(errno));
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        if (error == EWOULDBLOCK)
            return failure("runComputation(): another run holds the lock %s (same base name in this folder). "
                           "Giving up\n",
                           name.c_str());
        return failure("runComputation(): can't lock %s: %s. Giving up\n", name.c_str(), std::strerror(error));
    }
    return {};
}

// Every member of a record is a finite number; otherwise (a damaged record
// file) the failure names the half, and the report is not made.
Status recordFinite(const ResultRecord& r, const char* half)
{
    if (recordIsFinite(r)) return {};
    return failure("runComputation(): the %s record holds a value that is not a finite number. Giving up\n", half);
}

bool exists(const std::string& name) { return access(name.c_str(), F_OK) == 0; }

// The half other than this one runs in this run.
bool otherHalfRuns(const Run& run, const Half& half) { return halfRuns(run, &half == &oddHalf ? evenHalf : oddHalf); }

// The record file of the half, or its companion, is there to be read.
bool recordExists(const Run& run, const Half& half)
{
    const std::string companion = std::string(half.recordSuffix) + ".aux";
    return exists(nameFile(run, half.recordSuffix)) || exists(nameFile(run, companion.c_str()));
}

// The end of the first half of a split run, which succeeded: it says that
// the report waits for the other half, and removes the work files "-IN" and
// "-OUT", which hold nothing a later run takes up.
void splitHalfDone(const Run& run, const Half& waitingFor)
{
    for (const char* suffix : {ARRAY_SUFFIX("-IN"), ARRAY_SUFFIX("-OUT")}) {
        const std::string name = nameFile(run, suffix);
        if (std::remove(name.c_str()) != 0 && errno != ENOENT)
            std::fprintf(stderr, "runComputation(): WARNING: can't remove %s: %s\n", name.c_str(),
                         std::strerror(errno));
    }
    const bool oddWaits = &waitingFor == &oddHalf;
    std::printf("runComputation(): the %s half is done; the report follows once the %s half exists "
                "(%s with the base name %s)\n",
                oddWaits ? "even" : "odd", oddWaits ? "odd" : "even", waitingFor.resultKeyword, run.basename);
}

}  // namespace

Status runComputation(int64_t q, int64_t g, int precision, const char* basename, const char* steps, bool* begun)
{
    *begun = false;
    if (Status s = startThreads(); !s) return s;
    std::printf("%s: steps: %s\n", prof::driverName, steps);
    Run run{q, g, precision, basename, steps, (q - 1) / 2, 0, nullptr, false};
    if (Status s = readDivisorCount(&run.N); !s) return s;
    if (Status s = loadDivisors(run, &run.divisors); !s) return s;
    // The divisor list is released on every way out of the run.
    const struct Release {
        int64_t* list;
        ~Release() { X(free)(list); }
    } releaseDivisors{run.divisors};
    run.computeAll = run.has("ALL") || run.has("COMPUTE");
    results::noteRun(q, g, precision, steps);
    *begun = true;
    if (Status s = namesFit(run); !s) return s;
    if (Status s = takeLock(run); !s) return s;
    if (Status s = manifestBegin(basename, q, run.n); !s) return s;

    WorkArrays work;
    if (!reportOnly(run))
        if (Status s = makeWorkArrays(run, work); !s) return s;
    if (forwardRuns(run, oddHalf) || forwardRuns(run, evenHalf)) {
        // The forward transforms are split when n allows, a pair's and a
        // sequence's transformed on its own alike: the short plans take no
        // time to make, and the split is the more accurate of the two where
        // they differ most (at q = 100000007 the ext build's EK - EK+ was
        // 3.8 goals off with FFTW's plan of the whole length for the pairs,
        // 0.012 with the split; 1.2 goals off with that plan for the four
        // sequences transformed one by one).  An n without a split goes
        // through Rader's algorithm where FFTW's plan would be Bluestein's.
        // Otherwise, with several threads, the whole plan is made beside
        // the first makers, which need no plan, and taken before the first
        // transform.
        if (SplitTransform::takes(run.n)) {
            if (Status s = mksplit(run.n, &work.split); !s) return s;
        } else if (omp_get_max_threads() > 1) {
            work.pending.start(work.fftin, work.fftout, run.n);
        } else if (Status s = mkplan(work.fftin, work.fftout, run.n, &work.plan); !s) {
            return s;
        }
    }

    // The first half of a split run: this run computes one half, and the
    // other has no record yet.  Its report follows once that half exists.
    const Half* waitingFor = nullptr;
    ResultRecord odd, even;
    for (auto [half, record] : {std::pair{&oddHalf, &odd}, std::pair{&evenHalf, &even}}) {
        if (halfRuns(run, *half)) {
            if (Status s = computeHalf(run, *half, work, record); !s) return s;
        } else if (otherHalfRuns(run, *half) && !recordExists(run, *half)) {
            waitingFor = half;
        } else if (Status s = readHalfRecord(basename, half->recordSuffix, q, run.N, run.divisors, record); !s) {
            return s;
        }
    }

    if (Status s = work.releaseAll(); !s) return s;

    if (Status s = inversePhase(run); !s) return s;
    finishThreads();
    if (Status s = normsPhase(run); !s) return s;

    if (waitingFor) {
        splitHalfDone(run, *waitingFor);
        return {};
    }
    if (Status s = recordFinite(odd, "odd"); !s) return s;
    if (Status s = recordFinite(even, "even"); !s) return s;
    const Status reported = printResults(q, run.n, run.N, run.divisors, odd, even);
    apriori(q, precision, stdout);
    return joined(reported, results::write(basename));
}
