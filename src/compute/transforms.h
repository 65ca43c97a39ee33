// The FFT work arrays, plans with their wisdom files, and transform steps.
#pragma once

#include "precision/profile.h"
#include "type/status.h"

#include <cstdint>

// The work arrays: n Complex over the new, empty file basename + "-IN",
// "-OUT" or "-INVERSE" (the last one no stage uses), in *array.
Status mkfftin(int64_t n, const char* basename, int* fd, Complex** array);
Status mkfftout(int64_t n, const char* basename, int* fd, Complex** array);
Status mkfftinverse(int64_t n, const char* basename, int* fd, Complex** array);
// The forward and the inverse plan from fftin to fftout, in *plan.
Status mkplan(Complex* fftin, Complex* fftout, int64_t n, Plan* plan);
Status mkinverseplan(Complex* fftin, Complex* fftout, int64_t n, Plan* plan);

// Forward steps: execute plan, save fftout as basename + the step's
// suffix and give its read-only mapping in *transform (nullptr without
// basename).
Status fftLGodd(Complex* fftin, Complex* fftout, Plan plan, int64_t n, const char* basename, int* fd,
                Complex** transform);
Status fftAK(Complex* fftin, Complex* fftout, Plan plan, int64_t n, const char* basename, int* fd,
             Complex** transform);
Status fftS(Complex* fftin, Complex* fftout, Plan plan, int64_t n, const char* basename, int* fd,
            Complex** transform);
Status fftLGeven(Complex* fftin, Complex* fftout, Plan plan, int64_t n, const char* basename, int* fd,
                 Complex** transform);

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

// fftin holds b on entry and z = (a - shift b) + i c b on return; returns c.  Each
// member is first brought exactly into its form: its real part (Real), or
// its real factor times the exact twiddle (Twisted).
Real packPair(Complex* fftin, const Complex* a, int64_t n, Symmetry symmetry, Real shift = 0);
// fftout holds the transform Z of z on entry; on return fftout holds the
// transform of a and fftin that of b.  Both come out with the exact
// symmetry of their kind.
void separatePair(Complex* fftout, Complex* fftin, int64_t n, Symmetry symmetry, Real c);

// The forward transforms of a pair (packPair, the plan, separatePair) with
// their steps' timing lines: the packed transform under the first member's
// label, the separation under the second's.  Saves both transforms under
// their suffixes and returns them mapped read-only in *first and *second.
// The first sequence's pages (a read-only file mapping) are given back to
// the page cache once it is packed, the work arrays' pages before the two
// files are mapped.
enum class Pair { Odd, Even };
Status fftPair(Pair pair, Complex* fftin, Complex* fftout, Plan plan, int64_t n, const Complex* firstSequence,
               const char* basename, Complex** first, int* fdFirst, Complex** second, int* fdSecond);

// Inverse step: loads basename+source divided by n into fftin, executes
// the inverse plan and writes fftout to basename+result.
Status fft_INV(Complex* fftin, Complex* fftout, Plan plan, int64_t n, const char* basename, const char* source,
               const char* result, int* fd);
