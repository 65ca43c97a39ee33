// The built-in coefficient table and the optional gamma table reader.
#include "special/table.h"

#include "type/type.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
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

unsigned long tableDim = 0;
unsigned long gammaTableDim = 0;
std::once_flag announced;
}  // namespace

void populateTable1000(Real* slots)
{
    for (unsigned long i = 0; i < builtInCoefficients; ++i) slots[i] = coefficients[i];
}

unsigned long loadTable(Real* dest, unsigned long count)
{
    std::call_once(announced, [] { std::printf("%s: initialize table\n", "loadTable()"); });
    unsigned long n = 0;
    while (n < count && n != tableDim && n != builtInCoefficients) {
        dest[n] = coefficients[n];
        ++n;
    }
    tableDim = n;
    return n;
}

unsigned long getTableDim() { return tableDim; }
void setTableDim(unsigned long n) { tableDim = n; }
unsigned long getGammaTableDim() { return gammaTableDim; }
void setGammaTableDim(unsigned long n) { gammaTableDim = n; }

Status loadGammaTable(Real* dest, unsigned long count, long* read)
{
    std::FILE* f = std::fopen("tablegamma.txt", "r");
    if (f == nullptr) return failure("Can't open tablegamma.txt: %s\n", std::strerror(errno));
    char line[128];
    unsigned long i = 0;
    // One number per line; a line longer than the buffer is read in pieces,
    // each piece counting as a line.
    while (i < count && i < gammaTableDim && std::fgets(line, 127, f) != nullptr) {
        readf(line, &dest[i]);
        ++i;
    }
    std::fclose(f);
    gammaTableDim = i;
    *read = static_cast<long>(i);
    return {};
}
