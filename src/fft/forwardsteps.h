// The forward transform steps: one sequence, or a pair through one
// transform, with their timing lines and their saved transforms.
#pragma once

#include "fft/packedpair.h"
#include "fft/splittransform.h"
#include "fft/workarrays.h"
#include "precision/profile.h"
#include "storage/array.h"
#include "storage/runconfig.h"
#include "type/status.h"

#include <cstdint>

// Forward steps of one sequence: work.in transformed into work.out (by
// work's split when it has one, its plan otherwise), and work.out kept as
// basename + the step's suffix in *transform (storage/arraystore.h).
Status fftLGodd(const RunConfig& run, WorkArrays& work, Array* transform);
Status fftAK(const RunConfig& run, WorkArrays& work, Array* transform);
Status fftS(const RunConfig& run, WorkArrays& work, Array* transform);
Status fftLGeven(const RunConfig& run, WorkArrays& work, Array* transform);

// The forward transforms of a pair (packPair into work.in, the transform,
// separatePair) with their steps' timing lines: the packed transform under
// the first member's label, the separation under the second's.  The two
// transforms are separated straight into their new arrays, which come back
// complete (read-only) in *transforms.  The sequences' pages are given
// back once packed, the work arrays' once read.  The input work array is
// filled by write calls on one thread (storage/arraywriter.h).
enum class Pair { Odd, Even };
Status fftPair(const RunConfig& run, Pair pair, WorkArrays& work, const ArrayPair& sequences, ArrayPair* transforms);

// The forward transforms of a pair in one array (packedpair.h): z holds
// the members' real factors, and is left holding their two corrected
// transforms as *separated describes them; with the timing lines of
// fftPair.  The transform is transform's split, in place, when it has one;
// otherwise its plan's, from z into spare (its pages given back after).
Status fftPackedPair(Pair pair, const ForwardTransform& transform, const Array& z, const Array& spare,
                     SeparatedInPlace* separated);
