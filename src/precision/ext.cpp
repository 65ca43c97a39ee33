/*
 * Turns a long double into text through the C library's snprintf.
 */
#include "precision/profile.h"

#include <cstdio>

namespace prof {

int formatReal(char* buf, std::size_t size, const char* fmt, int width, Real x)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // A width passed without a '*' would mismatch the format's arguments.
    return width < 0 ? std::snprintf(buf, size, fmt, x) : std::snprintf(buf, size, fmt, width, x);
#pragma GCC diagnostic pop
}

}  // namespace prof
