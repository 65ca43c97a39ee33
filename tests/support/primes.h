// Small primes the end-to-end tests run, with their divisor files.
//
// Divisors of q - 1 and least primitive roots from PARI/GP (divisors(q-1),
// znprimroot(q)): q = 1009, g = 11 (n = 504, transformed by one plan);
// q = 100003, g = 2 (n = 50001 = 21 * 2381, by the split transform).
#pragma once

#include "support/scratch.h"

#include <filesystem>
#include <string>
#include <vector>

struct Prime {
    long q, g;
    std::vector<long> divisors;
};
inline const Prime q1009{1009, 11, {1,  2,  3,  4,  6,   7,   8,   9,   12,  14,  16,  18,  21,  24,  28,
                                    36, 42, 48, 56, 63, 72, 84, 112, 126, 144, 168, 252, 336, 504, 1008}};
inline const Prime q100003{100003, 2,
                           {1, 2, 3, 6, 7, 14, 21, 42, 2381, 4762, 7143, 14286, 16667, 33334, 50001, 100002}};

// The folder scratch/name with the prime's "divfile.res" in it.
inline std::string makeDir(const ScratchDir& scratch, const std::string& name, const Prime& p)
{
    const std::string d = scratch.path() + "/" + name;
    std::filesystem::create_directory(d);
    std::string t = std::to_string(p.divisors.size()) + "\n";
    for (long x : p.divisors) t += std::to_string(x) + "\n";
    writeFile(d + "/divfile.res", t);
    return d;
}
