// The FFT work arrays, plans with their wisdom files, and transform steps.
#pragma once

#include "precision/profile.h"

#include <cstdint>

Complex* mkfftin(int64_t n, const char* basename, int* fd);
Complex* mkfftout(int64_t n, const char* basename, int* fd);
Complex* mkfftinverse(int64_t n, const char* basename, int* fd);
Plan mkplan(Complex* fftin, Complex* fftout, int64_t n);
Plan mkinverseplan(Complex* fftin, Complex* fftout, int64_t n);

// Forward steps: execute plan, save fftout as basename + the step's
// suffix and return its read-only mapping (nullptr without basename).
Complex* fftLGodd(Complex* fftin, Complex* fftout, Plan plan, int64_t n, const char* basename, int* fd);
Complex* fftAK(Complex* fftin, Complex* fftout, Plan plan, int64_t n, const char* basename, int* fd);
Complex* fftS(Complex* fftin, Complex* fftout, Plan plan, int64_t n, const char* basename, int* fd);
Complex* fftLGeven(Complex* fftin, Complex* fftout, Plan plan, int64_t n, const char* basename, int* fd);

// Inverse step: loads basename+source divided by n into fftin, executes
// the inverse plan and writes fftout to basename+result.
Complex* fft_INV(Complex* fftin, Complex* fftout, Plan plan, int64_t n, const char* basename,
                 const char* source, const char* result, int* fd);
