// Placeholder until this module is written: every entry aborts.
#include "compute/transforms.h"
#include <cstdlib>

Complex* mkfftin(int64_t, const char*, int*) { std::abort(); }
Complex* mkfftout(int64_t, const char*, int*) { std::abort(); }
Complex* mkfftinverse(int64_t, const char*, int*) { std::abort(); }
Plan mkplan(Complex*, Complex*, int64_t) { std::abort(); }
Plan mkinverseplan(Complex*, Complex*, int64_t) { std::abort(); }
Complex* fftLGodd(Complex*, Complex*, Plan, int64_t, const char*, int*) { std::abort(); }
Complex* fftAK(Complex*, Complex*, Plan, int64_t, const char*, int*) { std::abort(); }
Complex* fftS(Complex*, Complex*, Plan, int64_t, const char*, int*) { std::abort(); }
Complex* fftLGeven(Complex*, Complex*, Plan, int64_t, const char*, int*) { std::abort(); }
Complex* fft_INV(Complex*, Complex*, Plan, int64_t, const char*, const char*, const char*, int*) { std::abort(); }
