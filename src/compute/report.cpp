// Placeholder until this module is written: every entry aborts.
#include "compute/report.h"
#include <cstdlib>

int printResults(int64_t, int64_t, uint64_t, const int64_t*, ResultRecord, ResultRecord) { std::abort(); }
void apriori(int64_t, int, FILE*) { std::abort(); }
