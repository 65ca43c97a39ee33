/*
 * Turns the divisor input of a run into a checked array in two steps. The count is read first and
 * its stream closed; the caller stores it in run.N, which sizes the array in the second step. That
 * step checks the modulus, the count and the list in turn, and hands over an array only once all
 * have passed.
 */
#include "run/divfile.h"

#include "numtheory/checks.h"
#include "numtheory/divisors.h"
#include "precision/profile.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

Status readDivisorCount(uint64_t* count)
{
    const char* me = "runComputation()";
    *count = 0;
    FILE* f = nullptr;
    if (Status s = openDivisorFile(me, &f); !s) return s;
    uint64_t N = 0;
    std::string token;
    errno = 0;
    const bool read = readWholeNumber(f, &N, &token);
    // Taken before fclose, which may change errno; without the stream's error flag errno means
    // nothing here.
    const int error = std::ferror(f) ? errno : 0;
    std::fclose(f);
    if (error) return failure("%s: can't read \"divfile.res\": %s. Giving up\n", me, std::strerror(error));
    if (!read) {
        // An empty file is an empty list, which the input checks refuse.
        if (token.empty()) return {};
        return failure("%s: the divisor count of \"divfile.res\" is \"%s\", not a whole decimal number below 2^63. "
                       "Giving up\n",
                       me, token.c_str());
    }
    *count = N;
    return {};
}

Status loadDivisors(const Run& run, int64_t** list)
{
    *list = nullptr;
    if (Status status = checkModulus(run.q, run.g); !status) return status;
    // Bounds the count before it sizes an allocation: for q = 13, q - 1 = 12 has 6 divisors, so a
    // count of 7 is refused.
    const uint64_t most = countDivisors(static_cast<uint64_t>(run.q - 1));
    if (run.N > most)
        return failure("runComputation(): \"divfile.res\" announces %" PRIu64 " divisors but q - 1 = %" PRId64
                       " has only %" PRIu64 ". Giving up\n",
                       run.N, run.q - 1, most);
    if (run.N == 0) return checkDivisorList(run.q, 0, nullptr);  // an empty list never passes
    int64_t* divisors = static_cast<int64_t*>(X(malloc)(sizeof(int64_t) * run.N));
    if (!divisors) return failure("runComputation(): unable to allocate the divisor list. Giving up\n");
    std::puts("\n ******  DIVISORS ");
    Status status = getDivisors(divisors, static_cast<int64_t>(run.N));
    if (status) status = checkDivisorList(run.q, run.N, divisors);
    if (!status) {
        // *list is still null, so the caller could not free this array.
        X(free)(divisors);
        return status;
    }
    *list = divisors;
    return {};
}
