// The precision profile of this build.
//
// The program is compiled twice from one source tree.  The profile is
// what the type of the build decides: the working type `Real`, the FFTW
// variant, the elementary functions and the conversions between Real and
// text, the unit roundoff, and the build's name; one of the two headers
// below holds it, and the build system picks one by defining RUNSTEPS_QUAD
// or RUNSTEPS_EXT.  Shared code is written once against these names:
//
//   Real, Complex, Plan   working type, FFTW complex element, FFTW plan
//   X(name)               FFTW function of this variant (fftwq_ / fftwl_)
//   RL(literal)           a floating literal of type Real
//   ARRAY_SUFFIX("-S")    "-S.qd" or "-S.ld"
//   prof::...             constants of the type, elementary functions
//   prof::select(a, b)    of a value given for both builds (binary128 first),
//                         this build's own
//
// What the programs print differently lives in output/texts.h, the record
// files' number formats in records/recordformats.h, and the numerical
// choices that depend on the type beside the code that makes them.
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
