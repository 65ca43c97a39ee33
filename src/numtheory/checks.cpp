/*
 * Tests primality, factors by trial division and finds primitive roots, and from these builds the
 * checks that a run's modulus and divisor list must pass. checkModulus settles q before it looks
 * at g, since the root test holds only modulo a prime. checkDivisorList takes q as given and
 * judges the list alone. Both stop at the first broken rule and return its message in a Status; an
 * empty Status means success. No state is kept between calls.
 */
#include "numtheory/checks.h"

#include "numtheory/divisors.h"
#include "arith/modular.h"


bool isPrime(uint64_t n)
{
    if (n < 2) return false;
    // Settles n up to 37 and leaves an n that no base below divides, so no base is 0 modulo n.
    for (uint64_t p : {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37}) {
        if (n % p == 0) return n == p;
    }
    uint64_t d = n - 1;
    int r = 0;
    while ((d & 1) == 0) {
        d >>= 1;
        ++r;
    }
    // These twelve bases decide primality for every n < 2^64 (3.3e24).
    for (uint64_t a : {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37}) {
        uint64_t x = raiseMod(a, d, n);
        if (x == 1 || x == n - 1) continue;
        bool composite = true;
        // Modulo a prime, 1 has only the square roots 1 and n - 1, so n - 1 must turn up among a^d
        // and its r - 1 squarings. For n = 41, d = 5 and r = 3: 2^5 = 32, and 32^2 = 1024 = 40 mod
        // 41 passes base 2.
        for (int i = 1; i < r && composite; ++i) {
            x = multiplyMod(x, x, n);
            if (x == n - 1) composite = false;
        }
        if (composite) return false;
    }
    return true;
}

std::vector<uint64_t> findPrimeFactors(uint64_t n)
{
    std::vector<uint64_t> f;
    // p <= n / p stands for p * p <= n without overflow, and the bound falls as n is divided. 1008
    // drops to 63, then to 7, where the loop ends and 7 is added as the remaining prime.
    for (uint64_t p = 2; p <= n / p; p += (p == 2 ? 1 : 2)) {
        if (n % p == 0) {
            f.push_back(p);
            while (n % p == 0) n /= p;
        }
    }
    if (n > 1) f.push_back(n);
    return f;
}

// The order of g divides q - 1; if it is smaller, it divides (q - 1) / p for some prime factor p,
// and that power is 1.
bool isPrimitiveRoot(uint64_t g, uint64_t q)
{
    if (q < 3 || g % q == 0) return false;
    for (uint64_t p : findPrimeFactors(q - 1))
        if (raiseMod(g, (q - 1) / p, q) == 1) return false;
    return true;
}

uint64_t findLeastPrimitiveRoot(uint64_t q)
{
    const std::vector<uint64_t> factors = findPrimeFactors(q - 1);
    for (uint64_t g = 2; g < q; ++g) {
        bool root = true;
        for (uint64_t p : factors)
            if (raiseMod(g, (q - 1) / p, q) == 1) {
                root = false;
                break;
            }
        if (root) return g;
    }
    return q == 3 ? 2 : 0;
}

// Multiplies the exponents plus one: 1008 = 2^4 * 3^2 * 7 gives 5 * 3 * 2 = 30. The factors are
// taken once, before the loop divides n down.
uint64_t countDivisors(uint64_t n)
{
    uint64_t count = 1;
    for (uint64_t p : findPrimeFactors(n)) {
        uint64_t e = 0;
        while (n % p == 0) {
            n /= p;
            ++e;
        }
        count *= e + 1;
    }
    return count;
}

static const char* const me = "runComputation()";

Status checkModulus(int64_t q, int64_t g)
{
    // Small and negative q are refused before the cast to unsigned, which would turn a negative
    // one into a huge number.
    if (q < 3 || q % 2 == 0 || !isPrime(static_cast<uint64_t>(q)))
        return failure("%s: q = %ld is not an odd prime. Giving up\n", me, static_cast<long>(q));
    if (q > qLimit)
        return failure("%s: q = %ld is larger than %ld, the largest modulus whose residues multiply in 64 bits. Giving up\n",
                       me, static_cast<long>(q), static_cast<long>(qLimit));
    // A residue class has one name here, 1 < g < q: the characters are
    // indexed by the powers of g, and g + q, an equal root, would index
    // them the same while naming another run.
    if (g < 2 || g >= q)
        return failure("%s: g = %ld is not a primitive root modulo %ld (g must lie in 1 < g < q). Giving up\n",
                       me, static_cast<long>(g), static_cast<long>(q));
    // The residue walk forms g * e with e < q in signed 64 bits: with
    // g < q <= qLimit the product stays below 2^63.
    if (!isPrimitiveRoot(static_cast<uint64_t>(g), static_cast<uint64_t>(q)))
        return failure("%s: g = %ld is not a primitive root modulo %ld. Giving up\n", me,
                       static_cast<long>(g), static_cast<long>(q));
    return {};
}

Status checkDivisorList(int64_t q, uint64_t N, const int64_t* divisors)
{
    // Must come first: divisors[0] and divisors[N - 1] are read below.
    if (N == 0)
        return failure("%s: the divisor list of \"divfile.res\" is empty. Giving up\n", me);
    for (uint64_t i = 0; i < N; ++i) {
        const int64_t d = divisors[i];
        // d < 1 is tested first, so the remainder never divides by zero.
        if (d < 1 || (q - 1) % d != 0)
            return failure("%s: divisor %ld = %ld of \"divfile.res\" does not divide q - 1 = %ld. Giving up\n",
                           me, static_cast<long>(i), static_cast<long>(d), static_cast<long>(q - 1));
        if (i > 0 && d <= divisors[i - 1])
            return failure("%s: divisor %ld = %ld of \"divfile.res\" is not above the one before it (%ld). Giving up\n",
                           me, static_cast<long>(i), static_cast<long>(d), static_cast<long>(divisors[i - 1]));
    }
    if (divisors[0] != 1)
        return failure("%s: the divisor list of \"divfile.res\" starts with %ld, not with 1. Giving up\n",
                       me, static_cast<long>(divisors[0]));
    if (divisors[N - 1] != q - 1)
        return failure("%s: the divisor list of \"divfile.res\" ends with %ld, not with q - 1 = %ld. Giving up\n",
                       me, static_cast<long>(divisors[N - 1]), static_cast<long>(q - 1));
    // The list is strictly ascending by now, so the half of d, if listed,
    // stands before d.
    for (uint64_t i = 0; i < N; ++i) {
        const int64_t d = divisors[i];
        if (d % 2 == 0) {
            if (binarySearch(divisors, 0, static_cast<int64_t>(i) - 1, d / 2) < 0)
                return failure("%s: divisor %ld of \"divfile.res\" is even but its half %ld is not in the list. Giving up\n",
                               me, static_cast<long>(d), static_cast<long>(d / 2));
        }
    }
    return {};
}
