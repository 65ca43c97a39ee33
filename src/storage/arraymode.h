// Where a run keeps its arrays: RUNSTEPS_ARRAYS in the environment.
//
//   files   (the default, and unset) every sequence, transform and work
//           array is an array file under the base name: a later run takes
//           the stored ones up, and the inverse and norm steps read them.
//   memory  every array is anonymous memory of the process and no array
//           file is made: the run needs no disk beyond its records, and
//           only steps that make what they read can run (arrayStepsRefused).
#pragma once

#include "type/status.h"

enum class ArrayMode { Files, Memory };

// The mode that text asks for: Files for no text (unset) and "files",
// Memory for "memory"; false for anything else.
bool parseArrayMode(const char* text, ArrayMode* mode);

// Reads RUNSTEPS_ARRAYS into *mode; a failure that names the text when it
// is refused.  Call before any file is touched.
Status readArrayMode(ArrayMode* mode);

// "files" or "memory", as the variable takes it.
const char* arrayModeName(ArrayMode mode);
