// The divisors of q-1, read from "divfile.res".
#pragma once

#include <cstdint>

// Reads c divisors (after the count) from "divfile.res" into list[0..c-1].
void getDivisors(int64_t* list, int64_t c);
// Position of key in the ascending a[lo..hi], or -1.
int64_t binarySearch(const int64_t* a, int64_t lo, int64_t hi, int64_t key);
// Prints the first c values, one "%ld" line each.
void stampaint(const int64_t* a, int64_t c);
