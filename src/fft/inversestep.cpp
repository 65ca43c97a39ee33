// The inverse transform step.
#include "fft/inversestep.h"

#include "parallel/progress.h"
#include "storage/mmap.h"
#include "type/type.h"

#include <cstdio>

// The saved forward transform divided by n, transformed back with the
// unnormalised inverse plan, is the sequence again up to rounding.
Status fft_INV(const RunConfig& run, const WorkArrays& work, const char* source, const char* result)
{
    double start = stageClock();
    if (Status s = copyAndNormalizeFFTFileInMappedFile(work.in, run.basename, source); !s) return s;
    print_time("FFT_INV(): Initial copy and normalization time\n", start, stageClock());

    char label[64];
    std::snprintf(label, sizeof label, "FFT_INV(): %s inverse plan execute time", prof::fftwVariant);
    start = stageClock();
    {
        progress::Stage stage(label, 0);
        X(execute)(work.plan);
    }
    print_time(label, start, stageClock());
    std::fflush(stdout);

    start = stageClock();
    if (Status s = mkmmapcopy(work.out.data(), work.out.size(), run.basename, result, '-', nullptr); !s) return s;
    print_time("FFT_INV(): Result copy", start, stageClock());
    return {};
}
