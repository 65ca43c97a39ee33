// The built-in coefficient table.
#include "special/table.h"

#include <array>
#include <cstdio>
#include <mutex>

namespace {
// binary128Coefficients and x87Coefficients: c_2 ... c_1001 correctly
// rounded to each working type, written by gen_coefficients.py.
#include "special/coefficients.inc"

static_assert(binary128Coefficients.size() == builtInCoefficients);
static_assert(x87Coefficients.size() == builtInCoefficients);

// The list rounded to this build's Real, so every copy is exact.
const auto& coefficients = prof::select(binary128Coefficients, x87Coefficients);
static_assert(sizeof(coefficients[0]) == sizeof(Real));

std::once_flag announced;
}  // namespace

unsigned long loadTable(Real* dest, unsigned long count)
{
    std::call_once(announced, [] { std::printf("%s: initialize table\n", "loadTable()"); });
    const unsigned long n = count < builtInCoefficients ? count : builtInCoefficients;
    for (unsigned long i = 0; i < n; ++i) dest[i] = coefficients[i];
    return n;
}
