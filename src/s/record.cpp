// Placeholder until this module is written: every entry aborts.
#include "s/record.h"
#include <cstdlib>

void writeResult(const char*, const char*, const ResultRecord&) { std::abort(); }
ResultRecord readResult(const char*, const char*) { std::abort(); }
