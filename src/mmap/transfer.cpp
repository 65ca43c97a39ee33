// Placeholder until this module is written: every entry aborts.
#include "mmap/mmap.h"
#include <cstdlib>

Complex* copyAndNormalizeFFTFileInMappedFile(Complex*, int64_t, uint64_t, const char*, const char*) { std::abort(); }
Complex* coniugateAndDivideFFTFileInMappedFile(Complex*, int64_t, uint64_t, const char*, const char*) { std::abort(); }
void readLongDoubleValues(Real*, uint64_t, int, const char*) { std::abort(); }
void writeRealValues(const Real*, uint64_t, const char*) { std::abort(); }
int readComplexArray(Complex*, uint64_t, const char*) { std::abort(); }
void prntc(const Complex*, uint64_t) { std::abort(); }
void prntr(const Real*, uint64_t) { std::abort(); }
int printcomplexvector(const Complex*, int64_t, int64_t, int64_t, const char*, FILE*) { std::abort(); }
