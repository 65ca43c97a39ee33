// The step keywords and how a steps argument selects them.
#pragma once

#include "type/status.h"

// Every step keyword the driver knows.  REPORT selects no work of its own:
// every run ends with the report, and a run whose steps hold no keyword of
// a half, an inverse or a norm touches no array file at all and reports
// from the two record files.
inline constexpr const char* stepKeywords[] = {
    "ALL",    "COMPUTE",    "ODDRESULT", "MKLGODD",   "FFTLGODD", "MKAK",      "FFTAK",     "EVENRESULT",
    "MKS",    "FFTS",       "MKLGEVEN",  "FFTLGEVEN", "INV",      "ILGODD",    "IAK",       "IS",
    "ILGEVEN", "NORMS",     "SNORM",     "AKNORM",    "LGODDNORM", "LGEVENNORM", "REPORT",
};

// 1 when keyword occurs in steps (ASCII case ignored, anywhere), else 0.
int dostep(const char* keyword, const char* steps);

// Success when steps names at least one step keyword; otherwise a failure
// that says so, with the list of keywords.  A string
// that selects nothing would only re-read the records and print the
// report again (or leave work files behind), so it is refused before any
// file is made.
Status stepsKnown(const char* steps);
