// Placeholder until this module is written: every entry aborts.
#include "compute/results.h"
#include <cstdlib>

ResultRecord oddResult(const Complex*, const Complex*, int64_t, int64_t, uint64_t, const int64_t*) { std::abort(); }
ResultRecord evenResult(const Complex*, const Complex*, int64_t, int64_t, uint64_t, const int64_t*) { std::abort(); }
