// Small primes the end-to-end tests run, with their divisor files, and the
// environment variables the programs read, set for one test.
//
// Divisors of q - 1 and least primitive roots from PARI/GP (divisors(q-1),
// znprimroot(q)): q = 1009, g = 11 (n = 504, transformed by one plan);
// q = 100003, g = 2 (n = 50001 = 21 * 2381, by the split transform).
#pragma once

#include "support/scratch.h"

#include <cstdlib>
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

// Sets the variable name (or unsets it for nullptr) for the programs a
// test starts, and restores the test's own environment afterwards.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name)) saved_ = old, had_ = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable()
    {
        if (had_)
            setenv(name_.c_str(), saved_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::string name_, saved_;
    bool had_ = false;
};
