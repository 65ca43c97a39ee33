// The precision profile of this build.
//
// The program is compiled twice from one source tree.  Everything that
// differs between the two programs -- the working type `Real`, the FFT
// library variant, the array-file extension, the wisdom files and the text
// forms of numbers -- lives in one of the two profile headers below, and
// the build system picks one by defining RUNSTEPS_QUAD or RUNSTEPS_EXT.
// Shared code is written once against the names these headers provide:
//
//   Real, Complex, Plan   working type, FFTW complex element, FFTW plan
//   X(name)               FFTW function of this variant (fftwq_ / fftwl_)
//   RL(literal)           a floating literal of type Real
//   ARRAY_SUFFIX("-S")    "-S.qd" or "-S.ld"
//   prof::...             constants, elementary functions, number texts
//   prof::select(a, b)    of a value given for both builds (binary128 first),
//                         this build's own
#pragma once

#if defined(RUNSTEPS_QUAD) == defined(RUNSTEPS_EXT)
#error "define exactly one of RUNSTEPS_QUAD and RUNSTEPS_EXT"
#endif

#if defined(RUNSTEPS_QUAD)
#include "precision/quad.h"
#else
#include "precision/ext.h"
#endif

static_assert(sizeof(Real) == 16, "Real occupies a 16-byte slot");
static_assert(sizeof(Complex) == 32, "Complex is two Real, re then im");

// --- Division of several numerators by one divisor, as the build
// evaluates it: relaxed (runsteps-quad), the reciprocal is formed once and
// each numerator multiplied by it; strict (runsteps-ext), each numerator
// is divided.
namespace prof {

class FixedDivisor {
public:
    explicit FixedDivisor(Real d) : by_(relaxed ? 1 / d : d) {}
    Real divide(Real x) const
    {
        if constexpr (relaxed) return x * by_;
        else return x / by_;
    }

private:
    Real by_;  // the reciprocal (relaxed) or the divisor itself
};

}  // namespace prof
