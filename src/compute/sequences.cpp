// Placeholder until this module is written: every entry aborts.
#include "compute/sequences.h"
#include <cstdlib>

Complex* mkLGodd(Complex*, int64_t, int64_t, int64_t, const char*, int*) { std::abort(); }
Complex* mkAK(Complex*, int64_t, int64_t, int64_t, const char*, int*) { std::abort(); }
Complex* mkS(Complex*, int64_t, int64_t, int64_t, int, const char*, int*) { std::abort(); }
Complex* mkLGeven(Complex*, int64_t, int64_t, int64_t, const char*, int*) { std::abort(); }
