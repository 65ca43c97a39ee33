// Products and powers of residues modulo any 64-bit modulus m >= 1.  The
// product is formed in 128 bits, so no operand size can overflow it: the
// same code serves the primality test (moduli up to 2^64) and the residue
// walk of the input sequences.
#pragma once

#include <cstdint>

// a b mod m.
inline uint64_t multiplyMod(uint64_t a, uint64_t b, uint64_t m)
{
    return static_cast<uint64_t>(static_cast<unsigned __int128>(a) * b % m);
}

// base^exponent mod m by right-to-left binary exponentiation: one squaring
// per bit of the exponent and one product per set bit.  exponent 0 gives 1
// for every m (the empty product is not reduced).
inline uint64_t raiseMod(uint64_t base, uint64_t exponent, uint64_t m)
{
    uint64_t result = 1;
    base %= m;
    while (exponent != 0) {
        if (exponent & 1) result = multiplyMod(result, base, m);
        exponent >>= 1;
        if (exponent != 0) base = multiplyMod(base, base, m);
    }
    return result;
}
