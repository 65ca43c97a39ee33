// The odd and the even result: scans over the transformed sequences.
#pragma once

#include "precision/profile.h"
#include "s/record.h"

#include <cstdint>

// X: transformed LGodd, Y: transformed AK.
ResultRecord oddResult(const Complex* X, const Complex* Y, int64_t n, int64_t q, uint64_t N,
                       const int64_t* divisors);
// X: transformed LGeven, Y: transformed S.
ResultRecord evenResult(const Complex* X, const Complex* Y, int64_t n, int64_t q, uint64_t N,
                        const int64_t* divisors);
