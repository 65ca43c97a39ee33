// Number theory of the run's input: primes, factors, primitive roots, and
// the checks that refuse input which would make every result wrong.
#pragma once

#include "type/status.h"

#include <cstdint>
#include <vector>

// Largest modulus whose residues multiply within signed 64 bits.
inline constexpr int64_t qLimit = 3037000499;

// Deterministic primality for 64-bit integers.
bool isPrime(uint64_t n);
// The distinct prime factors of n >= 1, ascending, by trial division.
std::vector<uint64_t> findPrimeFactors(uint64_t n);
// g is a primitive root modulo the prime q.
bool isPrimitiveRoot(uint64_t g, uint64_t q);
// The least primitive root of the odd prime q.
uint64_t findLeastPrimitiveRoot(uint64_t q);

// The number of divisors of n >= 1.
uint64_t countDivisors(uint64_t n);

// The input checks of a run.  Each fails with the message of the first
// rule that the input breaks.
// q is an odd prime within qLimit, g >= 2 a primitive root modulo q, and
// the residue walk's products (q - 1) * g stay below 2^63.
Status checkModulus(int64_t q, int64_t g);
// The list is strictly ascending, starts with 1, ends with q - 1, every
// entry divides q - 1, and the half of every even entry is in the list.
Status checkDivisorList(int64_t q, uint64_t N, const int64_t* divisors);
