// What the unit tests need of this build beyond the profile's own names,
// derived from them, so that a test holds one expectation for both builds.
#pragma once

#include "precision/profile.h"

// The precision of the series at which the tests run this build: the 128
// bits the binary128 build forces whatever it is given, and the 64 of the
// extended build's significand, the argument its runs take.
inline constexpr int runBits = prof::select(128, 64);
