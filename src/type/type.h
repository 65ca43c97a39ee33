// The working number type: shared constants, number text and timing.
#pragma once

#include "precision/profile.h"

#include <cstddef>
#include <string>
#include <vector>

// pi and Euler's constant, each the value of Real nearest to the exact one.
extern const Real pi;
extern const Real Eulergamma;

// A family of number texts: a conversion of the build's type (a Q- or an
// L-conversion, see prof::formatReal), its field width (-1: none), the
// buffer it is formatted into and what happens to text that does not fit:
// cut at the buffer, or left out altogether (omitLong).
struct RealFormat {
    const char* fmt;
    int width;
    std::size_t limit;
    bool omitLong;
};
// A buffer that holds the longest text of an x87 extended value.
inline constexpr std::size_t longText = 8192;

// Text of x in a family, cut to the family's buffer; empty (a number's
// text never is) when the family leaves out text that does not fit its
// buffer.
std::string formatText(const RealFormat& f, Real x);

// The clock of the timing lines, in microseconds: processor time
// (clock()) when the run has one thread, the time the stage's own work
// took; wall time when it has more, whose processor time would add
// up the threads' shares (and their waiting) and tell nothing of how long
// a stage took.  The run's thread count chooses it, once, when the
// threads are started (startThreads); before that it is the wall clock.
double stageClock();
void chooseStageClock(int threads);
bool stageClockIsWall();

// Prints title and the time between two stageClock() readings
// (microseconds) as minutes, seconds and milliseconds.
void print_time(const char* title, double start, double end);

// Every stage timed by print_time in this process, in the order printed:
// its title and its processor time in seconds (for the results file).
struct StageTime {
    std::string title;
    double seconds;
};
const std::vector<StageTime>& listStageTimes();
