#include "type/type.h"

#include <cmath>
#include <cstdio>

// Both literals carry more digits than binary128 holds; the compiler rounds
// them to the nearest value of Real in either build.
const Real pi = RL(3.14159265358979323846264338327950288419716939937510582);
const Real Eulergamma = RL(0.57721566490153286060651209008240243104215933593992359);

char fbuf[128];

char* fstr(Real x)
{
    prof::formatReal(fbuf, sizeof fbuf, prof::fstrFormat.fmt, prof::fstrFormat.width, x);
    return fbuf;
}

int readf(const char* text, Real* out) { return prof::readReal(text, out); }

const char* realText(const prof::RealFormat& f, Real x)
{
    static char text[8192];
    const std::size_t size = f.limit < sizeof text ? f.limit : sizeof text;
    const int n = prof::formatReal(text, size, f.fmt, f.width, x);
    if (f.omitLong && (n < 0 || static_cast<std::size_t>(n) >= size)) return nullptr;
    return text;
}

namespace {
std::vector<StageTime>& timeList()
{
    static std::vector<StageTime> list;
    return list;
}
}  // namespace

const std::vector<StageTime>& stageTimes() { return timeList(); }

void print_time(const char* title, double start, double end)
{
    double elapsed, minutes;
    if constexpr (prof::relaxed) {
        elapsed = (end - start) * 1e-6;
        minutes = std::floor(elapsed * 0.016666666666666666);
    } else {
        elapsed = (end - start) / 1000000.0;
        minutes = std::floor(elapsed / 60.0);
    }
    const double rest = elapsed - 60.0 * minutes;
    const double seconds = std::floor(rest);
    const double millis = 1000.0 * (rest - seconds);
    timeList().push_back({title, elapsed});
    std::printf("%s\n", title);
    std::printf("%f", minutes);
    std::printf(" min. ");
    std::printf("%f", seconds);
    std::printf(" sec. ");
    std::printf("%f", millis);
    std::printf("%s\n\n", " millisec. ");
}
