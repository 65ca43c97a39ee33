// The work arrays of a transform phase and the plan that runs on them.
#pragma once

#include "fft/splittransform.h"
#include "fft/transforms.h"
#include "precision/profile.h"
#include "run/run.h"
#include "type/status.h"

#include <cstdint>
#include <memory>

// Releases a mapping the run holds (none: nothing to do).
Status release(Complex* array, int64_t n, int fd);

// Releases the two mappings a and b (either may be absent) whatever `done`
// says, and gives the first failure of done and the two releases: a stage
// that failed reports its own fault, not a later one of its clean-up.
Status releaseAfter(const Status& done, int64_t n, Complex* a, int fdA, Complex* b, int fdB);

// Two work arrays over "-IN" and "-OUT" and, when a forward step will
// run, the forward plan.  Whatever is still held when the set goes out of
// scope (a stage failed) is released then.
struct WorkArrays {
    Complex* fftin = nullptr;
    Complex* fftout = nullptr;
    int fdIn = -1, fdOut = -1;
    int64_t n = 0;
    Plan plan = nullptr;
    // The split transform of the pairs when n has one; otherwise, with
    // several threads, the forward plan while it is being made.
    std::unique_ptr<SplitTransform> split;
    PendingPlan pending;

    WorkArrays() = default;
    WorkArrays(const WorkArrays&) = delete;
    WorkArrays& operator=(const WorkArrays&) = delete;
    ~WorkArrays() { (void)releaseAll(); }

    Status releaseAll();
};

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
