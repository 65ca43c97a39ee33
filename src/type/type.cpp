#include "type/type.h"

#include <omp.h>

#include <cmath>
#include <cstdio>
#include <ctime>

// Both literals carry more digits than binary128 holds; the compiler rounds
// them to the nearest value of Real in either build.
const Real pi = RL(3.14159265358979323846264338327950288419716939937510582);
const Real Eulergamma = RL(0.57721566490153286060651209008240243104215933593992359);

std::string formatText(const RealFormat& f, Real x)
{
    // Most texts fit on the stack; a longer one (an extended value far
    // from 1) is formatted again into a string of its length.
    char shortText[128];
    const std::size_t size = f.limit < sizeof shortText ? f.limit : sizeof shortText;
    const int n = prof::formatReal(shortText, size, f.fmt, f.width, x);
    if (n < 0) return {};
    const std::size_t length = static_cast<std::size_t>(n);
    if (f.omitLong && length >= f.limit) return {};
    if (length < size) return std::string(shortText, length);
    // Cut to the family's buffer, as snprintf cuts: limit - 1 characters.
    std::string text((length < f.limit ? length : f.limit - 1) + 1, '\0');
    prof::formatReal(text.data(), text.size(), f.fmt, f.width, x);
    text.pop_back();
    return text;
}

namespace {
// Every stage print_time has reported, in order.  Stages are timed one
// after another by the thread that runs the steps, never from the
// parallel loops inside a stage.
std::vector<StageTime> recordedTimes;
}  // namespace

const std::vector<StageTime>& listStageTimes() { return recordedTimes; }

namespace {
bool wallClock = true;
}  // namespace

void chooseStageClock(int threads) { wallClock = threads > 1; }

bool stageClockIsWall() { return wallClock; }

double stageClock()
{
    if (wallClock) return omp_get_wtime() * 1e6;
    return static_cast<double>(std::clock());
}

void print_time(const char* title, double start, double end)
{
    const double elapsed = (end - start) / 1000000.0;
    const double minutes = std::floor(elapsed / 60.0);
    const double rest = elapsed - 60.0 * minutes;
    const double seconds = std::floor(rest);
    const double millis = 1000.0 * (rest - seconds);
    recordedTimes.push_back({title, elapsed});
    std::printf("%s\n", title);
    std::printf("%f", minutes);
    std::printf(" min. ");
    std::printf("%f", seconds);
    std::printf(" sec. ");
    std::printf("%f", millis);
    std::printf("%s\n\n", " millisec. ");
}
