// The forward transform steps: one sequence, or a pair through one
// transform, with their timing lines and their saved transforms.
#pragma once

#include "fft/packedpair.h"
#include "fft/splittransform.h"
#include "precision/profile.h"
#include "type/status.h"

#include <cstdint>

// Forward steps: execute plan (split, when it is not nullptr), save
// fftout as basename + the step's suffix and give its read-only mapping in
// *transform (nullptr without basename).
Status fftLGodd(Complex* fftin, Complex* fftout, Plan plan, int64_t n, const char* basename, int* fd,
                Complex** transform, const SplitTransform* split = nullptr);
Status fftAK(Complex* fftin, Complex* fftout, Plan plan, int64_t n, const char* basename, int* fd,
             Complex** transform, const SplitTransform* split = nullptr);
Status fftS(Complex* fftin, Complex* fftout, Plan plan, int64_t n, const char* basename, int* fd,
            Complex** transform, const SplitTransform* split = nullptr);
Status fftLGeven(Complex* fftin, Complex* fftout, Plan plan, int64_t n, const char* basename, int* fd,
                 Complex** transform, const SplitTransform* split = nullptr);

// The forward transforms of a pair (packPair into fftin, the plan,
// separatePair) with their steps' timing lines: the packed transform under
// the first member's label, the separation under the second's.  With a
// base name the two transforms are separated straight into their files,
// whose read-only mappings come back in *first and *second; without one
// they are left in fftout (first) and fftin (second).  The sequences'
// pages (file mappings) are given back to the page cache once packed, the
// work arrays' once read.
enum class Pair { Odd, Even };
// The transform is split's when split is not nullptr, plan's otherwise.
// fdIn: fftin's file, which the packing fills by write calls on one
// thread (mmap/arraywriter.h).
Status fftPair(Pair pair, Complex* fftin, int fdIn, Complex* fftout, Plan plan, const SplitTransform* split,
               int64_t n, const Complex* firstSequence, const Complex* secondSequence, const char* basename,
               Complex** first, int* fdFirst, Complex** second, int* fdSecond);
