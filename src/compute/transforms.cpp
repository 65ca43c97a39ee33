// FFT work arrays, plans with their wisdom files, and the transform steps.
//
// Every transform is a one-dimensional complex DFT of length n, out of
// place from fftin to fftout and unnormalised: the forward plan computes
// X_k = sum_j x_j e^{-2 pi i jk/n}, the inverse plan the same with +i, so
// inverse(forward(x)) = n x.  The work arrays are shared mappings of array
// files, so a transform needs 2 n 32 bytes of file space rather than memory.
//
// Plans are made by heuristics alone (FFTW_ESTIMATE): the planner never
// runs trial transforms over the arrays, and planning is cheap enough that
// each phase plans once.  Wisdom is still read and, when no readable file
// was there, written, one file per build and direction.
#include "compute/transforms.h"

#include "mmap/mmap.h"
#include "type/type.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

double now() { return static_cast<double>(std::clock()); }

// A work array of n Complex over the new, empty file basename + suffix.
Complex* mkWorkArray(const char* who, int64_t n, const char* basename, const char* suffix, int* fd)
{
    char* name = mallocFilename(basename, suffix);
    void* array = nullptr;
    if (name) array = mapRWCreate_File2Array(name, fd, static_cast<uint64_t>(n), sizeof(Complex));
    if (!array) {
        // Without a name (too long, see mallocFilename) nothing was opened;
        // the message still shows which file was meant.
        if (name)
            std::fprintf(stderr, "%s: unable to map file(%s)\n", who, name);
        else
            std::fprintf(stderr, "%s: unable to map file(%s%s)\n", who, basename ? basename : "", suffix);
    }
    std::free(name);
    return static_cast<Complex*>(array);
}

// What distinguishes the two plans.
struct Direction {
    int sign;
    const char* wisdomFile;  // "<stem>.txt"
    const char* failure;
    const char* timeLabel;
};

const Direction forward{FFTW_FORWARD, prof::forwardWisdom, "plan creation failed\n", "Plan generation"};
const Direction inverse{FFTW_BACKWARD, prof::inverseWisdom, "inverse plan creation failed\n",
                        "Inverse plan generation time"};

// The wisdom file's name without ".txt", as the messages show it.
int stemLength(const char* file) { return static_cast<int>(std::strlen(file)) - 4; }

Plan makePlan(const Direction& d, Complex* fftin, Complex* fftout, int64_t n)
{
    if (fftin == fftout) {
        // The plans are out of place: the same array on both sides would be
        // planned as an in-place transform the rest of the run does not expect.
        std::fputs("*************************************************\n", stderr);
        std::fputs("*** ERROR: fftin == fftout. FFT in not INPLACE. *\n", stderr);
        std::fputs("*************************************************\n", stderr);
        return nullptr;
    }
    const double start = now();
    const int stem = stemLength(d.wisdomFile);
    if (X(import_wisdom_from_filename)(d.wisdomFile))
        std::fprintf(stderr, "*** Reading %.*s \n", stem, d.wisdomFile);
    else
        std::fprintf(stderr, "*** Generating %.*s \n", stem, d.wisdomFile);

    // One transform dimension (n, stride 1 in, stride 1 out) and one loop
    // of a single transform.
    X(iodim64) dim{n, 1, 1};
    X(iodim64) loop{1, 1, 1};
    Plan plan = X(plan_guru64_dft)(1, &dim, 1, &loop, fftin, fftout, d.sign, FFTW_ESTIMATE);
    if (!plan) {
        std::fputs(d.failure, stderr);
        return nullptr;
    }
    // Only a run that found no readable file writes one, so a good file is
    // never rewritten and a damaged one is replaced.
    if (!X(import_wisdom_from_filename)(d.wisdomFile)) {
        std::fprintf(stderr, "***  Saving %s \n", d.wisdomFile);
        X(export_wisdom_to_filename)(d.wisdomFile);
    }
    print_time(d.timeLabel, start, now());
    return plan;
}

// Executes the forward plan (timed) and saves fftout as basename + suffix,
// returning the read-only mapping of the saved file.
Complex* forwardStep(const char* label, const char* suffix, Complex* fftout, Plan plan, int64_t n,
                     const char* basename, int* fd)
{
    const double start = now();
    X(execute)(plan);
    print_time(label, start, now());
    std::fflush(stdout);
    if (!basename) return nullptr;
    return static_cast<Complex*>(mkmmapcopy(fftout, n, sizeof(Complex), basename, suffix, 'r', fd));
}

}  // namespace

Complex* mkfftin(int64_t n, const char* basename, int* fd)
{
    return mkWorkArray("mkfftin()", n, basename, ARRAY_SUFFIX("-IN"), fd);
}

Complex* mkfftout(int64_t n, const char* basename, int* fd)
{
    return mkWorkArray("mkfftout()", n, basename, ARRAY_SUFFIX("-OUT"), fd);
}

Complex* mkfftinverse(int64_t n, const char* basename, int* fd)
{
    return mkWorkArray("mkfftinverse()", n, basename, ARRAY_SUFFIX("-INVERSE"), fd);
}

Plan mkplan(Complex* fftin, Complex* fftout, int64_t n) { return makePlan(forward, fftin, fftout, n); }

Plan mkinverseplan(Complex* fftin, Complex* fftout, int64_t n) { return makePlan(inverse, fftin, fftout, n); }

// The plan binds both arrays; fftin is in the signature for the callers'
// symmetry only.
Complex* fftLGodd(Complex*, Complex* fftout, Plan plan, int64_t n, const char* basename, int* fd)
{
    return forwardStep("FFT(LGodd)", ARRAY_SUFFIX("-fftLGodd"), fftout, plan, n, basename, fd);
}

Complex* fftAK(Complex*, Complex* fftout, Plan plan, int64_t n, const char* basename, int* fd)
{
    return forwardStep("FFT(AK)", ARRAY_SUFFIX("-fftAK"), fftout, plan, n, basename, fd);
}

Complex* fftS(Complex*, Complex* fftout, Plan plan, int64_t n, const char* basename, int* fd)
{
    return forwardStep("Sfft", ARRAY_SUFFIX("-fftS"), fftout, plan, n, basename, fd);
}

Complex* fftLGeven(Complex*, Complex* fftout, Plan plan, int64_t n, const char* basename, int* fd)
{
    return forwardStep("LGevenfft", ARRAY_SUFFIX("-fftLGeven"), fftout, plan, n, basename, fd);
}

// The saved forward transform divided by n, transformed back with the
// unnormalised inverse plan, is the sequence again up to rounding.
Complex* fft_INV(Complex* fftin, Complex* fftout, Plan plan, int64_t n, const char* basename,
                 const char* source, const char* result, int* fd)
{
    double start = now();
    copyAndNormalizeFFTFileInMappedFile(fftin, n, sizeof(Complex), basename, source);
    print_time("FFT_INV(): Initial copy and normalization time\n", start, now());

    char label[64];
    std::snprintf(label, sizeof label, "FFT_INV(): %s inverse plan execute time", prof::fftwVariant);
    start = now();
    X(execute)(plan);
    print_time(label, start, now());
    std::fflush(stdout);

    start = now();
    mkmmapcopy(fftout, n, sizeof(Complex), basename, result, '-', fd);
    print_time("FFT_INV(): Result copy", start, now());
    return fftout;
}
