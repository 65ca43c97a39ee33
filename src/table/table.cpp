// The built-in coefficient table and the optional gamma table reader.
#include "table/table.h"

#include "type/type.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// binary128Coefficients and x87Coefficients: c_2 ... c_1001 correctly
// rounded to each working type, written by gen_coefficients.py.
#include "table/coefficients.inc"

constexpr unsigned long builtInCount = builtInCoefficients;
static_assert(binary128Coefficients.size() == builtInCount);
static_assert(x87Coefficients.size() == builtInCount);
}  // namespace

Real* stable = nullptr;
Real* table = nullptr;
unsigned long tableDim = 0;
unsigned long tablesize = 0;
int state = 0;
Real* C = nullptr;
unsigned long gammaTableDim = 0;

void populateTable1000(Real* slots)
{
    // Each build takes the list rounded to its own Real, so the copy is exact.
    if constexpr (prof::isQuad) {
        for (unsigned long i = 0; i < builtInCount; ++i) slots[i] = binary128Coefficients[i];
    } else {
        for (unsigned long i = 0; i < builtInCount; ++i) slots[i] = x87Coefficients[i];
    }
}

unsigned long loadTable(Real* dest, unsigned long count)
{
    if (stable == nullptr) {
        std::printf("%s: initialize table\n", "loadTable()");
        stable = static_cast<Real*>(std::malloc(builtInCount * sizeof(Real)));
        if (stable == nullptr) {
            std::fprintf(stderr, "%s: malloc(stable) failed. Giving up!\n", "loadTable()");
            std::exit(1);
        }
        populateTable1000(stable);
    }
    unsigned long n = 0;
    while (n < count && n != tableDim && n != builtInCount) {
        dest[n] = stable[n];
        ++n;
    }
    tableDim = n;
    return n;
}

unsigned long getTableDim() { return tableDim; }
void setTableDim(unsigned long n) { tableDim = n; }
unsigned long getGammaTableDim() { return gammaTableDim; }
void setGammaTableDim(unsigned long n) { gammaTableDim = n; }

long loadGammaTable(Real* dest, unsigned long count)
{
    std::FILE* f = std::fopen("tablegamma.txt", "r");
    if (f == nullptr) {
        std::fprintf(stderr, "Can't open tablegamma.txt: %s\n", std::strerror(errno));
        std::exit(1);
    }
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
    return static_cast<long>(i);
}
