// Printed decimal numbers read back exactly enough to compare them with
// the binary128 results and certified values (GCC's __float128 arithmetic,
// no library needed: the quad build prints 30 decimals).
#pragma once

#include <cstdlib>

using F128 = __float128;

inline F128 absq(F128 x) { return x < 0 ? -x : x; }

inline F128 pow10q(int e)
{
    F128 r = 1, b = 10;
    for (unsigned k = static_cast<unsigned>(e < 0 ? -e : e); k; k >>= 1, b *= b)
        if (k & 1) r *= b;
    return e < 0 ? 1 / r : r;
}

// A decimal number at the start of text (blanks skipped): the first 36
// significant digits, exactly, times a power of ten.  *ok false when there
// is no number.
inline F128 parseNumber(const char* text, bool* ok = nullptr)
{
    const char* p = text;
    while (*p == ' ') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    unsigned __int128 mantissa = 0;
    int digits = 0, exponent = 0;
    bool any = false, point = false;
    for (;; ++p) {
        if (*p == '.' && !point) {
            point = true;
        } else if (*p >= '0' && *p <= '9') {
            any = true;
            if (digits < 36) {
                if (mantissa || *p != '0') ++digits;
                mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
                if (point) --exponent;
            } else if (!point) {
                ++exponent;
            }
        } else {
            break;
        }
    }
    if ((*p == 'e' || *p == 'E') && any) exponent += static_cast<int>(std::strtol(p + 1, nullptr, 10));
    if (ok) *ok = any;
    const F128 v = static_cast<F128>(mantissa) * pow10q(exponent);
    return negative ? -v : v;
}
