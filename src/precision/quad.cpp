#include "precision/profile.h"

#include <cstdio>

namespace prof {

int formatReal(char* buf, std::size_t size, const char* fmt, int width, Real x)
{
    return width < 0 ? quadmath_snprintf(buf, size, fmt, x)
                     : quadmath_snprintf(buf, size, fmt, width, x);
}

}  // namespace prof

int printFloat128(Real x)
{
    char text[512];
    const int n = quadmath_snprintf(text, sizeof text, "%+-#*.30Qf", 92, x);
    if (static_cast<unsigned>(n) > 511) return std::printf("--error--: n = %ld\n", static_cast<long>(n));
    return std::printf("%s\n", text);
}

namespace prof {

int readReal(const char* text, Real* out)
{
    *out = strtoflt128(text, nullptr);
    return 1;
}

}  // namespace prof
