// Placeholder until the driver is written.
#include "compute/driver.h"
#include <cstdlib>
#include <strings.h>
#include <cstring>
int dostep(const char* keyword, const char* steps) { return strcasestr(steps, keyword) != nullptr; }
int runComputation(int64_t, int64_t, int, const char*, const char*) { std::abort(); }
