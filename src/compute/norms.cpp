// Placeholder until this module is written: every entry aborts.
#include "compute/norms.h"
#include <cstdlib>

int computenormskahan(const char*, const char*, const char*, int64_t, Norms*, int) { std::abort(); }
int printMeasure(const char*, FILE*, int, Norms) { std::abort(); }
void nullmeasure(Norms*) { std::abort(); }
int computenorms(const char*, const char*, const char*, int64_t, Norms*) { std::abort(); }
int printNorms(Norms, Norms, Norms, Norms) { std::abort(); }
