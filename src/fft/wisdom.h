// The wisdom files of the planner, one per build and direction.
//
// Plans are made by heuristics alone (FFTW_ESTIMATE): the planner never
// runs trial transforms over the arrays, and planning is cheap enough that
// each phase plans once.  Wisdom is still read and, when no readable file
// was there, written.  A run with several threads plans for that many (see
// parallel/threads.h); FFTW keeps the plans of each thread count apart
// within one wisdom file.
#pragma once

#include "precision/profile.h"
#include "type/status.h"
#include "type/type.h"

#include <cstdio>
#include <cstring>
#include <string>

// What distinguishes the two plans.
struct Direction {
    int sign;
    const char* wisdomFile;  // "<stem>.txt"
    const char* failure;
    const char* timeLabel;
};

extern const Direction forwardPlans;
extern const Direction inversePlans;

// The wisdom file's name without ".txt", as the messages show it.
inline int stemLength(const char* file) { return static_cast<int>(std::strlen(file)) - 4; }

// Runs make(), which makes the plans of direction d, through that
// direction's wisdom file, without printing: the lines the planner has to
// say go to *said and its start and end times to *start and *end.
template <class Make>
Status throughWisdom(const Direction& d, Make make, std::string* said, double* start, double* end)
{
    *start = stageClock();
    const int stem = stemLength(d.wisdomFile);
    char line[320];
    const bool found = X(import_wisdom_from_filename)(d.wisdomFile);
    std::snprintf(line, sizeof line, found ? "*** Reading %.*s \n" : "*** Generating %.*s \n", stem, d.wisdomFile);
    *said += line;
    if (Status s = make(); !s) return s;
    // Only a run that found no readable file writes one, so a good file is
    // never rewritten and a damaged one is replaced.
    if (!found) {
        std::snprintf(line, sizeof line, "***  Saving %s \n", d.wisdomFile);
        *said += line;
        X(export_wisdom_to_filename)(d.wisdomFile);
    }
    *end = stageClock();
    return {};
}

// Prints what the planner said and, once it succeeded, the plan's time.
Status sayPlanned(const Direction& d, const Status& planned, const std::string& said, double start, double end);
