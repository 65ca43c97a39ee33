// The inverse transform step.
#include "fft/inversestep.h"

#include "parallel/progress.h"
#include "storage/mmap.h"
#include "type/type.h"

#include <cstdio>

// The saved forward transform divided by n, transformed back with the
// unnormalised inverse plan, is the sequence again up to rounding.
Status fft_INV(Complex* fftin, Complex* fftout, Plan plan, int64_t n, const char* basename, const char* source,
               const char* result, int* fd)
{
    double start = stageClock();
    if (Status s = copyAndNormalizeFFTFileInMappedFile(fftin, n, sizeof(Complex), basename, source); !s) return s;
    print_time("FFT_INV(): Initial copy and normalization time\n", start, stageClock());

    char label[64];
    std::snprintf(label, sizeof label, "FFT_INV(): %s inverse plan execute time", prof::fftwVariant);
    start = stageClock();
    {
        progress::Stage stage(label, 0);
        X(execute)(plan);
    }
    print_time(label, start, stageClock());
    std::fflush(stdout);

    start = stageClock();
    void* none = nullptr;
    if (Status s = mkmmapcopy(fftout, n, sizeof(Complex), basename, result, '-', fd, &none); !s) return s;
    print_time("FFT_INV(): Result copy", start, stageClock());
    return {};
}
