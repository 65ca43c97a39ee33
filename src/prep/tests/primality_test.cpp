// The primality test behind runsteps-prep must be right for every 64-bit
// integer, not just for most: a composite taken for a prime would give a
// divisor list and a "primitive root" for a ring that is not a field.
//
// Reference values from PARI/GP 2.15 (gp -q):
//   factor(3825123056546413051)   -> 149491 * 747451 * 34233211
//   vector(12, i, Mod(prime(i), 3825123056546413051)^(3825123056546413050) == 1)
//                                 -> all 1: a Fermat pseudoprime to every
//      base 2 ... 37, and a strong pseudoprime to the bases 2 ... 23
//   4294967291 * 4294967279       -> 18446743979220271189, both factors prime
//   precprime(2^64 - 1)           -> 18446744073709551557
//   isprime(2^61 - 1)             -> 1
#include "numtheory/checks.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(Primality, PseudoprimesAndProductsNearTwoToTheSixtyFour)
{
    // Only the strong test with the bases 29, 31 or 37 unmasks this one.
    EXPECT_FALSE(isPrime(3825123056546413051ull));
    // The squarings of the test overflow 64 bits for such a modulus.
    EXPECT_FALSE(isPrime(18446743979220271189ull));
    EXPECT_TRUE(isPrime(4294967291ull));
    EXPECT_TRUE(isPrime(18446744073709551557ull));
    EXPECT_TRUE(isPrime(2305843009213693951ull));
}
