// The inverse transform step.
#pragma once

#include "precision/profile.h"
#include "type/status.h"

#include <cstdint>

// Inverse step: loads basename+source divided by n into fftin, executes
// the inverse plan and writes fftout to basename+result.
Status fft_INV(Complex* fftin, Complex* fftout, Plan plan, int64_t n, const char* basename, const char* source,
               const char* result, int* fd);
