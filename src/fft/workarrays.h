// The work arrays of the transforms: shared mappings of array files.
#pragma once

#include "precision/profile.h"
#include "type/status.h"

#include <cstdint>

// The work arrays: n Complex over the new, empty file basename + "-IN" or
// "-OUT", in *array.
Status mkfftin(int64_t n, const char* basename, int* fd, Complex** array);
Status mkfftout(int64_t n, const char* basename, int* fd, Complex** array);
// The same under another suffix, for the input (mkfftin's messages) or the
// output work array: a half computed on its own, which may run beside the
// other half in one folder, names its own two.
Status mkfftwork(bool input, int64_t n, const char* basename, const char* suffix, int* fd, Complex** array);
