// The work arrays of the transforms and what transforms the one into the
// other.
#pragma once

#include "fft/pendingplan.h"
#include "fft/plans.h"
#include "fft/splittransform.h"
#include "fft/transformrotation.h"
#include "precision/profile.h"
#include "storage/array.h"
#include "type/status.h"

#include <cstdint>
#include <memory>

// A work array of n Complex over the new, empty file basename + suffix, in
// *array: the input ("mkfftin()" in its messages) or the output work array.
Status mkfftwork(bool input, const char* basename, const char* suffix, int64_t n, Array* array);

// The forward transform of a run: the plan, or the split transform of the
// pairs when n has one; otherwise, with several threads, the forward plan
// while it is being made.
struct ForwardTransform {
    Plan plan = nullptr;
    std::unique_ptr<SplitTransform> split;
    PendingPlan pending;
    // The errors of `split` shown by a chirp (transformrotation.h), once
    // measured: a property of the transform, the same for both halves.
    ChirpErrors errors;

    ForwardTransform() = default;
    ForwardTransform(const ForwardTransform&) = delete;
    ForwardTransform& operator=(const ForwardTransform&) = delete;
    ~ForwardTransform() { releaseTransform(); }

    void releaseTransform();

    // The split's errors from rotationMeasuredFrom on (null below, and
    // without a split), measured on a chirp of length n the first time
    // they are asked for: in z in place where inPlace and the split allows
    // it, otherwise out of place from z into out, as the pair's transform
    // runs.  z (and out) then hold the chirp's transform.
    const ChirpErrors* splitErrors(int64_t n, Complex* z, Complex* out, bool inPlace);
    // Those measured, or null.
    const ChirpErrors* measuredErrors() const { return errors.measured ? &errors : nullptr; }
};

// The two work arrays of a transform phase ("-IN" and "-OUT") and, when a
// forward step will run, the forward transform between them (the plan
// binds both arrays).  Whatever is still held when the set goes out of
// scope (a stage failed) is released then.
struct WorkArrays : ForwardTransform {
    Array in, out;

    ~WorkArrays() { (void)releaseAll(); }

    Status releaseAll();
};
