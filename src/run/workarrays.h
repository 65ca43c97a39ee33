// The work arrays of a run's transform phases and the forward transform
// that runs on them.
#pragma once

#include "fft/workarrays.h"
#include "run/run.h"
#include "type/status.h"

// The suffix of the run's input (or output) work array: "-IN" and "-OUT",
// or for a half computed on its own "-odd-IN", "-even-OUT" and so on, so
// that the two halves of a split run can run at once in one folder.
const char* workSuffix(const Run& run, bool input);

// Both work arrays are made even when the first fails (each says what
// went wrong with it).
Status makeWorkArrays(const Run& run, WorkArrays& work);

// The forward transform of the run's length: split when n allows, else
// FFTW's plan of the whole length (made beside the first makers when there
// are several threads, taken before the first transform).
Status prepareForward(const Run& run, WorkArrays& work);
