// The step driver.  A run goes through its stages in one fixed order,
// whatever the order of the keywords: set-up, transform set-up, odd half,
// even half, release, inverse phase, FFT clean-up, norms, final report.
// Every stage leaves its output in files named after the base name, so a
// later run can take them up instead of computing them again.
#include "compute/driver.h"

#include "compute/checks.h"
#include "compute/divisors.h"
#include "compute/norms.h"
#include "compute/report.h"
#include "compute/results.h"
#include "compute/sequences.h"
#include "compute/threads.h"
#include "compute/transforms.h"
#include "mmap/mmap.h"
#include "s/record.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <strings.h>

int dostep(const char* keyword, const char* steps) { return strcasestr(steps, keyword) != nullptr; }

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
        return oddResult(lgodd, ak, r.n, r.q, r.N, r.divisors);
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
        return evenResult(lgeven, s, r.n, r.q, r.N, r.divisors);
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

void normsPhase(const Run& run)
{
    for (const NormOf& norm : normsOrder) {
        if (!(run.has("ALL") || run.has("NORMS") || run.has(norm.keyword))) continue;
        std::fputs(norm.header, stdout);
        Norms measure{};
        computenormskahan(run.basename, norm.sequence, norm.inverse, run.n, &measure, norm.split);
        printMeasure(norm.label, stdout, 0, measure);
    }
}

// Reads the divisor count, the first item of "divfile.res".
uint64_t readDivisorCount()
{
    FILE* f = std::fopen("divfile.res", "r");
    if (!f) {
        std::puts("\n ******  ERROR: File divfile.res doesn't exist");
        std::exit(1);
    }
    uint64_t N = 0;
    if (std::fscanf(f, "%" SCNu64, &N) != 1) {
        std::fprintf(stderr, "runComputation(): WARNING unable to read 1 item from \"divfile.res\"\n");
        N = 0;  // an empty list, which the input checks refuse
    }
    std::fclose(f);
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
    int64_t* divisors = static_cast<int64_t*>(X(malloc)(sizeof(int64_t) * (run.N ? run.N : 1)));
    if (!divisors) {
        std::fprintf(stderr, "runComputation(): unable to allocate the divisor list. Giving up\n");
        std::exit(1);
    }
    std::puts("\n ******  DIVISORS ");
    getDivisors(divisors, static_cast<int64_t>(run.N));
    if (!checkDivisorList(run.q, run.N, divisors)) std::exit(1);
    return divisors;
}

}  // namespace

int runComputation(int64_t q, int64_t g, int precision, const char* basename, const char* steps)
{
    if (!startThreads()) std::exit(1);
    std::printf("%s: steps: %s\n", prof::driverName, steps);
    Run run{q, g, precision, basename, steps, (q - 1) / 2, readDivisorCount(), nullptr, false};
    run.divisors = loadDivisors(run);
    run.computeAll = run.has("ALL") || run.has("COMPUTE");

    WorkArrays work;
    if (!makeWorkArrays(run, work)) return 1;
    Plan plan = nullptr;
    if (forwardRuns(run, oddHalf) || forwardRuns(run, evenHalf)) {
        plan = mkplan(work.fftin, work.fftout, run.n);
        if (!plan) return 1;
    }

    ResultRecord odd, even;
    for (auto [half, record] : {std::pair{&oddHalf, &odd}, std::pair{&evenHalf, &even}}) {
        if (halfRuns(run, *half)) {
            if (!computeHalf(run, *half, work, plan, record)) return 1;
        } else {
            *record = readHalfRecord(basename, half->recordSuffix, q, run.N, run.divisors);
        }
    }

    if (plan) X(destroy_plan)(plan);
    releaseWorkArrays(run, work);

    if (!inversePhase(run)) return 1;
    finishThreads();
    normsPhase(run);

    const int reported = printResults(q, run.n, run.N, run.divisors, odd, even);
    apriori(q, precision, stdout);
    return reported ? 0 : 1;
}
