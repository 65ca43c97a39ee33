#include "arith/arith.h"

#include "arith/modular.h"

#include <cstdint>

long lpow_mod(long base, long exponent, long m)
{
    // The power of |base|, then the sign of base^exponent: a truncating
    // remainder keeps the sign of the dividend at every step.
    const uint64_t magnitude = base < 0 ? 0 - static_cast<uint64_t>(base) : static_cast<uint64_t>(base);
    const long r = static_cast<long>(raiseMod(magnitude, static_cast<uint64_t>(exponent), static_cast<uint64_t>(m)));
    return base < 0 && (exponent & 1) ? -r : r;
}
