/*
 * Loads the divisor list from its text file into the caller's array, finds values in it by
 * bisection, and prints it.
 */
#include "compute/divisors.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

void getDivisors(int64_t* list, int64_t c)
{
    static const char* const me = "getDivisors()";
    FILE* f = std::fopen("divfile.res", "r");
    if (!f) {
        std::fprintf(stderr, "%s: unable to open \"divfile.res\": %s\n", me, std::strerror(errno));
        return;
    }
    uint64_t count = 0;
    // The count is read to move past it to the divisors; c alone sets how many are read.
    if (std::fscanf(f, "%" SCNu64, &count) != 1) {
        std::fprintf(stderr, "%s: unable to read first line from \"divfile.res\"\n", me);
        std::fclose(f);
        return;
    }
    for (int64_t i = 0; i < c; ++i) {
        uint64_t d;
        if (std::fscanf(f, "%" SCNu64, &d) == 1)
            list[i] = static_cast<int64_t>(d);
        else
            std::fprintf(stderr, "%s: unable to read %ld line from \"divfile.res\"\n", me,
                         static_cast<long>(i));
    }
    std::fclose(f);
}

// Both bounds are inclusive, so lo > hi is an empty range and gives -1. For key 4 in {1, 2, 4, 8},
// mid is 1, then 2, which is returned.
int64_t binarySearch(const int64_t* a, int64_t lo, int64_t hi, int64_t key)
{
    while (lo <= hi) {
        // Halving the difference avoids forming lo + hi, which could overflow.
        const int64_t mid = lo + ((hi - lo) >> 1);
        if (a[mid] == key) return mid;
        if (a[mid] < key)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

void stampaint(const int64_t* a, int64_t c)
{
    for (int64_t i = 0; i < c; ++i) std::printf("%ld\n", static_cast<long>(a[i]));
}
