// What the unit tests need of this build beyond the profile's own names,
// derived from them, so that a test holds one expectation for both builds.
#pragma once

#include "output/texts.h"
#include "precision/profile.h"

// The precision of the series at which a run of this build works: the one
// it forces whatever it is given, else the whole significand of Real.
inline constexpr int runBits = texts.forcedPrecision != 0 ? texts.forcedPrecision : prof::mantissaBits;
