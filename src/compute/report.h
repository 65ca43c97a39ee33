// The final report: constants of every intermediate field, the per-prime
// file, the negative-constants file, the headline report and the a-priori
// norms.
#pragma once

#include "precision/profile.h"
#include "s/record.h"

#include <cstdint>
#include <cstdio>

// Returns 1, or 0 when one of its files could not be written.
int printResults(int64_t q, int64_t n, uint64_t N, const int64_t* divisors, ResultRecord odd,
                 ResultRecord even);
void apriori(int64_t q, int p, FILE* stream);

// runsteps-ext only (defined in that build alone; nothing calls it): the
// short form of the report, EK, EK+ and their difference from the two
// records' res, and the smallest |L'/L(1,chi)|.  Returns 1, or 0 when
// "../negativeEK.txt" could not be written.
int printResultsORIG(int64_t q, int64_t n, ResultRecord odd, ResultRecord even);
