// The odd and the even result: scans over the transformed sequences.
#pragma once

#include "precision/profile.h"
#include "records/record.h"

#include <cstdint>

enum class Parity { odd, even };

// What the scan of one half gives: the record that the run keeps and the
// report reads, and the further values its diagnostic block shows.
struct HalfResult {
    Parity parity = Parity::odd;
    ResultRecord record;
    // The result line's raw sum, "(res = ...)": res / q (odd), 2 res (even).
    Real rawSum = 0;
    // Odd half only (0 in the even half): the terms of log r and log h1,
    // log r = realCorrection + kummerRes and log h1 = hCorrection + kummerRes.
    Real realCorrection = 0, kummerRes = 0, logR = 0, hCorrection = 0;
    // The processor clock at the start and the end of the scan.
    double start = 0, end = 0;
};

// X: transformed LGodd, Y: transformed AK.
HalfResult oddResult(const Complex* X, const Complex* Y, int64_t n, int64_t q, uint64_t N,
                     const int64_t* divisors);
// X: transformed LGeven, Y: transformed S.
HalfResult evenResult(const Complex* X, const Complex* Y, int64_t n, int64_t q, uint64_t N,
                      const int64_t* divisors);
