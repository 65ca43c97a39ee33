// Element-wise loads of stored transforms and small tools that read, write
// and print raw arrays.
//
// The inverse transform of FFTW is unnormalised: transforming forward and
// back multiplies every element by n.  Loading a forward transform divided
// by n into the input of the inverse plan therefore makes the round trip the
// identity; loading its conjugate divided by n lets a forward plan compute
// the conjugate of the inverse instead.
#include "mmap/mmap.h"

#include "type/type.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void giveUp() { std::exit(1); }

const char* systemError() { return std::strerror(errno); }

// Maps basename+name as n Complex, runs the element operation over it in
// one pass and releases the mapping again: the caller keeps only the
// destination.
template <bool conjugate>
Complex* loadScaled(Complex* destination, int64_t n, const char* basename, const char* name)
{
    const char* who = "copyFileInMappedFile()";
    const char* refusal = nullptr;
    if (!destination)
        refusal = "%s: destination array == NULL. Giving up\n";
    else if (n < 1)
        refusal = "%s: destination array size < 1. Giving up\n";
    else if (!basename)
        refusal = "%s: input basename == NULL. Giving up\n";
    else if (!name)
        refusal = "%s: input suffix == NULL. Giving up\n";
    if (refusal) {
        std::fprintf(stderr, refusal, who);
        giveUp();
    }

    int fd = -1;
    const Complex* source = mapfile(name, basename, n, &fd);
    if (!source) giveUp();  // the mapping has said why

    const Real length = static_cast<Real>(n);
    if constexpr (prof::relaxed) {
        // One division in all: the reciprocal, then two products per
        // element (each may differ from the quotient in the last bit).
        const Real inverse = RL(1.0) / length;
        for (int64_t i = 0; i < n; ++i) {
            destination[i][0] = source[i][0] * inverse;
            const Real im = source[i][1] * inverse;
            destination[i][1] = conjugate ? -im : im;
        }
    } else {
        for (int64_t i = 0; i < n; ++i) {
            destination[i][0] = source[i][0] / length;
            destination[i][1] = (conjugate ? -source[i][1] : source[i][1]) / length;
        }
    }
    unmap_File2Array(const_cast<Complex*>(source), static_cast<uint64_t>(n), fd);
    return destination;
}

// One element of printcomplexvector as re, a blank, im and "i".  (A
// template, so that only this build's branch is compiled.)
template <typename R>
void writeElement(FILE* stream, const R (&element)[2])
{
    if constexpr (prof::isQuad) {
        std::fprintf(stream, "%s %s", fstr(element[0]).c_str(), fstr(element[1]).c_str());
        std::fputs("i", stream);
    } else {
        std::fprintf(stream, "%LE %+LEi", element[0], element[1]);
    }
}

}  // namespace

Complex* copyAndNormalizeFFTFileInMappedFile(Complex* destination, int64_t n, uint64_t,
                                             const char* basename, const char* name)
{
    return loadScaled<false>(destination, n, basename, name);
}

Complex* coniugateAndDivideFFTFileInMappedFile(Complex* destination, int64_t n, uint64_t,
                                               const char* basename, const char* name)
{
    return loadScaled<true>(destination, n, basename, name);
}

void readLongDoubleValues(Real* destination, uint64_t q, int header, const char* filename)
{
    if (!destination) {
        std::fputs("data is null!\n", stderr);
        giveUp();
    }
    std::FILE* f = std::fopen(filename, "r");
    if (!f) {
        std::fprintf(stderr, "Can't open %s: %s\n", filename, systemError());
        giveUp();
    }
    Real first;
    if (header == 1 && std::fread(&first, sizeof(Real), 1, f) == 1) {
        // The header holds q as a Real; truncation toward zero gives the
        // integer back.  A value whose truncation is no unsigned 64-bit
        // integer (negative, too large, not a number) cannot be q.
        const bool inRange = first > RL(-1.0) && first < RL(18446744073709551616.0);
        const uint64_t dummy = inRange ? static_cast<uint64_t>(first) : 0;
        if (!inRange || dummy != q) {
            std::fprintf(stderr, "q=%lu, dummy=%lu. Giving up!\n", static_cast<unsigned long>(q),
                         static_cast<unsigned long>(dummy));
            giveUp();
        }
    }
    constexpr std::size_t chunk = 1024;
    Real buffer[chunk];
    long count = 0;
    std::size_t got;
    while ((got = std::fread(buffer, sizeof(Real), chunk, f)) > 0) {
        for (std::size_t i = 0; i < got; ++i) {
            // The extended build keeps only what a double holds.
            if constexpr (prof::isQuad)
                destination[count + static_cast<long>(i)] = buffer[i];
            else
                destination[count + static_cast<long>(i)] =
                    static_cast<Real>(static_cast<double>(buffer[i]));
        }
        count += static_cast<long>(got);
    }
    std::fclose(f);
    std::printf(prof::isQuad ? "\nRead %ld float128\n" : "\nRead %ld doubles\n", count);
}

void writeRealValues(const Real* array, uint64_t count, const char* filename)
{
    const char* who = prof::isQuad ? "writeFloat128Values()" : "writeLongDoubleValues()";
    if (!array) {
        std::fprintf(stderr, "%s: data == NULL. Giving up!\n", who);
        giveUp();
    }
    std::FILE* f = std::fopen(filename, "w");
    if (!f) {
        std::fprintf(stderr, "%s: Can't open file %s: %s\n", who, filename, systemError());
        giveUp();
    }
    // As with writearray: a write that fails only at the flush or the close
    // (a full disk) still leaves a truncated file, and is reported so.
    errno = 0;
    bool ok = std::fwrite(array, sizeof(Real), count, f) == count;
    if (const int error = finishWrite(f, ok)) {
        std::fprintf(stderr, "%s: Can't write array on file %s: %s\n", who, filename,
                     std::strerror(error));
        giveUp();
    }
    std::printf("\nWrited %ld doubles\n", static_cast<long>(count));
}

int readComplexArray(Complex* destination, uint64_t count, const char* filename)
{
    if (!destination) {
        std::fputs("read_FFTWL_Comples_Array(): data == NULL. Giving up!\n", stderr);
        giveUp();
    }
    std::FILE* f = std::fopen(filename, "r");
    if (!f) {
        std::fprintf(stderr, "Can't open file %s: %s\n", filename, systemError());
        giveUp();
    }
    errno = 0;
    if (std::fread(destination, sizeof(Complex), count, f) < count) {
        std::fprintf(stderr, "Can't read array on file %s: %s\n", filename, systemError());
        giveUp();
    }
    return std::fclose(f);
}

void prntc(const Complex* array, uint64_t count)
{
    for (uint64_t i = 0; i < count; ++i) {
        std::printf("%s\n", formatText(prof::dumpFormat, array[i][0]).c_str());
        std::printf("%s\n", formatText(prof::dumpFormat, array[i][1]).c_str());
    }
}

void prntr(const Real* array, uint64_t count)
{
    for (uint64_t i = 0; i < count; ++i) std::printf("%s\n", formatText(prof::dumpFormat, array[i]).c_str());
}

int printcomplexvector(const Complex* array, int64_t first, int64_t step, int64_t end,
                       const char* name, FILE* stream)
{
    int written = std::fprintf(stream, "%s = [ ", name);
    for (int64_t i = first; i < end; i += step) {
        writeElement(stream, array[i]);
        written = std::fprintf(stream, "%s", i + step < end ? ", " : " ]\n");
    }
    return written;
}
