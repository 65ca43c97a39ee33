/*
 * Formats binary128 through libquadmath, as standard snprintf has no Q conversion.
 */
#include "precision/profile.h"

#include <cstdio>

namespace prof {

int formatReal(char* buf, std::size_t size, const char* fmt, int width, Real x)
{
    // Width 0 still feeds a '*'.
    return width < 0 ? quadmath_snprintf(buf, size, fmt, x)
                     : quadmath_snprintf(buf, size, fmt, width, x);
}

}  // namespace prof
