// The divisor file "divfile.res" of a run: its count, then its list.
#pragma once

#include "run/run.h"
#include "type/status.h"

#include <cstdint>

// Reads the divisor count, the first item of "divfile.res"; a failure when
// the file is missing, cannot be read or does not start with a whole
// number.  An empty file gives 0, which loadDivisors refuses.
Status readDivisorCount(uint64_t* count);

// Loads the run.N divisors into *list (the caller frees it with X(free))
// and refuses input that would make every result wrong, before any array
// file or record file is touched.
Status loadDivisors(const Run& run, int64_t** list);
