// Placeholder until this module is written: every entry aborts.
#include "s/s.h"
#include <cstdlib>

unsigned long init(unsigned long, int) { std::abort(); }
Real s(int, int, Real) { std::abort(); }
