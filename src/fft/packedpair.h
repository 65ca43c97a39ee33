// Two sequences through one transform: packing them into one complex
// sequence, and separating the two transforms from the packed one.
#pragma once

#include "fft/paircorrection.h"
#include "storage/arraywriter.h"
#include "precision/profile.h"

#include <cstdint>

// Two sequences through one transform.  Both members of a pair share a
// symmetry that makes the transform of a real sequence recoverable from the
// transform of a complex one: a real sequence (the even pair) has
// X[(n-j) mod n] = conj X[j], a real sequence times e^{-i pi m/n} (the odd
// pair) has X[n-1-j] = conj X[j].  The pair a, b goes through the
// transform as z = (a - shift b) + i c b, with c a power of two that gives
// c b 1.4 to 2.8 times the 2-norm of a - shift b, and the two transforms
// are separated afterwards (fftPair then takes out the transform's gains
// and rotation, paircorrection.h, and adds shift B back).
enum class Symmetry { Real, Twisted };

// The power of two c for the pair whose exact moments are members
// (expectedMoments): c^2 |b|^2 is 2 to 8 times |a - shift b|^2.
Real pairScale(const PairMoments& members);
// z = (a - shift b) + i c b, written over z (which may be b itself).  Each
// member is first brought exactly into its form: its real part (Real), or
// its real factor times the exact twiddle (Twisted).  releaseMembers: a
// and b are mappings that are not read again, whose pages go back as they
// are packed.
// into: z is a file, filled by this writer (with buffers of pairStretch
// elements) instead of through the mapping z.
inline constexpr int64_t pairStretch = 4096;
void packPair(Complex* z, const Complex* a, const Complex* b, int64_t n, Symmetry symmetry, Real c, Real shift = 0,
              bool releaseMembers = false, ArrayWriter* into = nullptr);
// Z, the transform of z, separated into the transform A of a and B of b
// (A may be Z itself).  Both come out with the exact symmetry of their
// kind.  releaseZ: Z is a shared mapping that is not read again, whose
// pages go back to the page cache as the pass reads them.
// correction: applied to each pair of elements as it is separated (the
// element at the smaller index; its partner is stored as its conjugate).
// writers: A and B are new files, filled by these (each with buffers of
// separationBuffer elements) instead of through the mappings A and B.
struct MemberWriters {
    ArrayWriter* a;
    ArrayWriter* b;
};
inline constexpr int64_t separationBuffer = 2 * pairStretch;
void separatePair(const Complex* Z, Complex* A, Complex* B, int64_t n, Symmetry symmetry, Real c,
                  bool releaseZ = false, const MemberCorrection* correction = nullptr,
                  const MemberWriters* writers = nullptr);
// The three moments of the members that separatePair gives from Z, before
// any correction (over j >= 1 for withoutMean), read from Z alone.
PairMoments separatedMoments(const Complex* Z, int64_t n, Symmetry symmetry, Real c, bool withoutMean);
