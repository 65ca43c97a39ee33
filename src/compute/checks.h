// Number theory of the run's input: primes, factors, primitive roots, and
// the checks that refuse input which would make every result wrong.
#pragma once

#include <cstdint>
#include <vector>

// Largest modulus whose residues multiply within signed 64 bits.
inline constexpr int64_t qLimit = 3037000499;

// Deterministic primality for 64-bit integers.
bool isPrime(uint64_t n);
// The distinct prime factors of n >= 1, ascending, by trial division.
std::vector<uint64_t> primeFactors(uint64_t n);
// g is a primitive root modulo the prime q.
bool isPrimitiveRoot(uint64_t g, uint64_t q);
// The least primitive root of the odd prime q.
uint64_t leastPrimitiveRoot(uint64_t q);

// Checks q, g and the divisor list of a run.  On the first failure prints
// one message on standard error and returns false.
bool checkRunInput(int64_t q, int64_t g, uint64_t N, const int64_t* divisors);
