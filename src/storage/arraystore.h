// Where the stages' arrays are made: the one place that chooses an
// array's backing from the run's configuration.  The stages (makers,
// forward steps, scans) are written against Array alone; they ask here for
// a new array, for a stored one or for a kept copy, and say here when a new
// one is complete.
//
//   Files   array files under the base name, recorded in its manifest
//           (storage/mmap.h), mapped shared while they are filled and
//           read-only once complete.
//   Memory  anonymous memory of the process: nothing reaches the disk,
//           nothing is recorded, and no stored array exists.
//
// Another backing (one rank's block of an array spread over several
// processes, say) is one more case in each of these functions and in
// Array's release: the stages call the same functions and hold the same
// Array, whatever lies behind it.
#pragma once

#include "storage/array.h"
#include "storage/arraywriter.h"
#include "storage/mmap.h"
#include "storage/runconfig.h"
#include "type/status.h"

#include <cstdint>
#include <optional>
#include <span>

// New arrays of the run's n zero elements, each for basename + its suffix
// (made together: a failure leaves none of them).
Status newArrays(const RunConfig& run, std::span<const ArrayFile> arrays);
Status newArray(const RunConfig& run, const char* suffix, Array* array);
// Arrays from newArrays once every element is there: array files are
// recorded in the manifest (one rewrite for all), made read-only and given
// their timing lines.
Status finishArrays(const RunConfig& run, std::span<const ArrayFile> arrays);
Status finishArray(const RunConfig& run, const char* suffix, Array& array);
// The array an earlier stage or run left as basename + suffix, read-only.
Status storedArray(const RunConfig& run, const char* suffix, Array* array);
// A copy of `from` kept as basename + suffix (an array file written in one
// call, with its timing line, then mapped read-only), in *copy.
Status keptCopy(const RunConfig& run, const char* suffix, const Array& from, Array* copy);
// A writer for the new array when it is an array file that the run fills by
// write calls (storage/arraywriter.h); otherwise *writer stays empty and
// the elements go through the array's mapping.
void writerFor(const Array& array, int64_t elements, std::optional<ArrayWriter>* writer);
