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
// What distinguishes the two pairs.
struct PairSteps {
    Symmetry symmetry;
    // The first member goes in as a - shift b: the quotients of the two
    // transforms that the results need are about shift (L'/L(1, chi) is
    // R + X/Y in the odd half and R + Y/(2X) in the even half, and its mean
    // over the characters is small against R = 2.415...), so a - shift b is
    // what is left of a after the part that b already carries.  The
    // members are then nearly uncorrelated, which lets the rotation of the
    // packed transform be measured, and what the rotation moves changes
    // each quotient less.  shift is a short binary fraction near -R (odd)
    // and -2R (even).
    Real shift;
    const char* firstLabel;
    const char* firstSuffix;
    const char* secondLabel;
    const char* secondSuffix;
};

const PairSteps& pairSteps(Pair pair);
// The transform is split's when split is not nullptr, plan's otherwise.
// fdIn: fftin's file, which the packing fills by write calls on one
// thread (mmap/arraywriter.h).
Status fftPair(Pair pair, Complex* fftin, int fdIn, Complex* fftout, Plan plan, const SplitTransform* split,
               int64_t n, const Complex* firstSequence, const Complex* secondSequence, const char* basename,
               Complex** first, int* fdFirst, Complex** second, int* fdSecond);

// The forward transforms of a pair in one array (packedpair.h): z holds
// the members' real factors, and is left holding their two corrected
// transforms as *separated describes them; with the timing lines of
// fftPair.  The transform is split's in place when split is not nullptr;
// otherwise plan's, from z into spare (n elements, its pages given back
// after).
Status fftPackedPair(Pair pair, Complex* z, Complex* spare, Plan plan, const SplitTransform* split, int64_t n,
                     SeparatedInPlace* separated);
