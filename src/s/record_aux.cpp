// Placeholder until this module is written: every entry aborts.
#include "s/record.h"
#include <cstdlib>
void writeResultAux(const char*, const char*, int64_t, uint64_t, const int64_t*, const ResultRecord&) { std::abort(); }
ResultRecord readHalfRecord(const char*, const char*, int64_t, uint64_t, const int64_t*) { std::abort(); }
