// Element-wise loads of stored transforms and small tools that read, write
// and print raw arrays.
//
// The inverse transform of FFTW is unnormalised: transforming forward and
// back multiplies every element by n.  Loading a forward transform divided
// by n into the input of the inverse plan therefore makes the round trip the
// identity; loading its conjugate divided by n lets a forward plan compute
// the conjugate of the inverse instead.
#include "storage/mmap.h"

#include "type/type.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

namespace {

const char* systemError() { return std::strerror(errno); }

// Maps basename+name as n Complex, runs the element operation over it in
// one pass and releases the mapping again: the caller keeps only the
// destination.
template <bool conjugate>
Status loadScaled(Complex* destination, int64_t n, const char* basename, const char* name)
{
    const char* who = "copyFileInMappedFile()";
    if (!destination) return failure("%s: destination array == NULL. Giving up\n", who);
    if (n < 1) return failure("%s: destination array size < 1. Giving up\n", who);
    if (!basename) return failure("%s: input basename == NULL. Giving up\n", who);
    if (!name) return failure("%s: input suffix == NULL. Giving up\n", who);

    int fd = -1;
    Complex* source = nullptr;
    if (Status s = mapfile(name, basename, n, &fd, &source); !s) return s;
    const prof::LengthDivision length(static_cast<Real>(n));
    for (int64_t i = 0; i < n; ++i) {
        destination[i][0] = length.divide(source[i][0]);
        const Real im = length.divide(source[i][1]);
        destination[i][1] = conjugate ? -im : im;
    }
    return unmap_File2Array(source, static_cast<uint64_t>(n), fd);
}

// The whole file is read, or the stream is closed with the failure.
Status closeAfter(std::FILE* f, Status status)
{
    std::fclose(f);
    return status;
}

}  // namespace

Status copyAndNormalizeFFTFileInMappedFile(Complex* destination, int64_t n, uint64_t, const char* basename,
                                           const char* name)
{
    return loadScaled<false>(destination, n, basename, name);
}

Status coniugateAndDivideFFTFileInMappedFile(Complex* destination, int64_t n, uint64_t, const char* basename,
                                             const char* name)
{
    return loadScaled<true>(destination, n, basename, name);
}

Status readLongDoubleValues(Real* destination, uint64_t capacity, uint64_t q, int header, const char* filename)
{
    if (!destination) return failure("data is null!\n");
    std::FILE* f = std::fopen(filename, "r");
    if (!f) return failure("Can't open %s: %s\n", filename, systemError());
    Real first;
    bool headed = false;
    if (header == 1 && std::fread(&first, sizeof(Real), 1, f) == 1) {
        headed = true;
        // The header holds q as a Real; truncation toward zero gives the
        // integer back.  A value whose truncation is no unsigned 64-bit
        // integer (negative, too large, not a number) cannot be q.
        const bool inRange = first > RL(-1.0) && first < RL(18446744073709551616.0);
        const uint64_t dummy = inRange ? static_cast<uint64_t>(first) : 0;
        if (!inRange || dummy != q)
            return closeAfter(f, failure("q=%lu, dummy=%lu. Giving up!\n", static_cast<unsigned long>(q),
                                         static_cast<unsigned long>(dummy)));
    }
    // The values the file announces by its size, checked against the room
    // of the destination before any is stored.
    struct stat st;
    if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode)) {
        const uint64_t values = static_cast<uint64_t>(st.st_size) / sizeof(Real) - (headed ? 1 : 0);
        if (values > capacity)
            return closeAfter(f, failure("%s holds %lu values, more than the %lu the destination has room for. "
                                         "Giving up!\n",
                                         filename, static_cast<unsigned long>(values),
                                         static_cast<unsigned long>(capacity)));
    }
    constexpr std::size_t chunk = 1024;
    Real buffer[chunk];
    uint64_t count = 0;
    std::size_t got;
    while ((got = std::fread(buffer, sizeof(Real), chunk, f)) > 0) {
        // A stream whose size was not known (a pipe) is held to the room
        // value by value.
        if (got > capacity - count)
            return closeAfter(f, failure("%s holds more than the %lu values the destination has room for. "
                                         "Giving up!\n",
                                         filename, static_cast<unsigned long>(capacity)));
        for (std::size_t i = 0; i < got; ++i) destination[count + i] = prof::storedValue(buffer[i]);
        count += got;
    }
    std::fclose(f);
    std::printf("\nRead %ld %s\n", static_cast<long>(count), prof::storedValueName);
    return {};
}

Status writeRealValues(const Real* array, uint64_t count, const char* filename)
{
    const char* who = prof::writeRealValuesName;
    if (!array) return failure("%s: data == NULL. Giving up!\n", who);
    std::FILE* f = std::fopen(filename, "w");
    if (!f) return failure("%s: Can't open file %s: %s\n", who, filename, systemError());
    // As with writearray: a write that fails only at the flush or the close
    // (a full disk) still leaves a truncated file, and is reported so.
    errno = 0;
    bool ok = std::fwrite(array, sizeof(Real), count, f) == count;
    if (const int error = finishWrite(f, ok))
        return failure("%s: Can't write array on file %s: %s\n", who, filename, std::strerror(error));
    std::printf("\nWrited %ld doubles\n", static_cast<long>(count));
    return {};
}

Status readComplexArray(Complex* destination, uint64_t count, const char* filename)
{
    if (!destination) return failure("read_FFTWL_Comples_Array(): data == NULL. Giving up!\n");
    std::FILE* f = std::fopen(filename, "r");
    if (!f) return failure("Can't open file %s: %s\n", filename, systemError());
    errno = 0;
    if (std::fread(destination, sizeof(Complex), count, f) < count)
        return closeAfter(f, failure("Can't read array on file %s: %s\n", filename, systemError()));
    std::fclose(f);
    return {};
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
        // One text alive at a time: each is written before the next.
        std::fprintf(stream, "%s ", formatText(prof::vectorReFormat, array[i][0]).c_str());
        std::fprintf(stream, "%si", formatText(prof::vectorImFormat, array[i][1]).c_str());
        written = std::fprintf(stream, "%s", i + step < end ? ", " : " ]\n");
    }
    return written;
}
