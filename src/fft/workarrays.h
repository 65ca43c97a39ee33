// The work arrays of the transforms: shared mappings of array files.
#pragma once

#include "precision/profile.h"
#include "type/status.h"

#include <cstdint>

// The work arrays: n Complex over the new, empty file basename + "-IN" or
// "-OUT", in *array.
Status mkfftin(int64_t n, const char* basename, int* fd, Complex** array);
Status mkfftout(int64_t n, const char* basename, int* fd, Complex** array);
