// File names and mapped arrays.
//
// An array file is count elements of typeSize bytes back to back from
// offset 0; its size is its only description.  Three kinds of mapping are
// made of it:
//   - read-only: a private, pre-faulted view of a stored file (transforms
//     and sequences left by an earlier step or run);
//   - created: a new file of zeros mapped shared, so that everything written
//     into the array is in the file when the run ends (the work arrays; no
//     swap is reserved because the file itself backs the pages);
//   - read-write: a shared view of an existing file whose elements are kept.
// The mapping calls report a failure and return nullptr, leaving the
// decision to the caller; the writers end the process.
#include "mmap/mmap.h"

#include "mmap/manifest.h"
#include "type/type.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The longest file name mallocFilename forms.
constexpr std::size_t maxNameLength = 255;

const char* systemError() { return std::strerror(errno); }

[[noreturn]] void giveUp() { std::exit(1); }

// Joins a and b into a fresh malloc'ed buffer of exactly the needed size,
// or nullptr when the memory cannot be had.
char* joinNames(const char* a, const char* b, std::size_t extra)
{
    const std::size_t size = std::strlen(a) + std::strlen(b) + 1 + extra;
    char* name = static_cast<char*>(std::malloc(size));
    if (name) std::snprintf(name, size, "%s%s", a, b);
    return name;
}

// Maps length bytes of fd with the given protection and flags; on failure
// reports, closes fd and yields nullptr.
void* mapDescriptor(const char* who, const char* name, int fd, uint64_t length, int prot, int flags)
{
    void* address = mmap(nullptr, length, prot, flags, fd, 0);
    if (address == MAP_FAILED) {
        std::fprintf(stderr, "%s: mmap(%s) failed: %s\n", who, name, systemError());
        close(fd);
        return nullptr;
    }
    return address;
}

// Brings the open file fd from `size` bytes to `total` bytes without
// touching the bytes it holds: the missing tail is written from the zero
// element, at most one element's worth, placed at the end so that
// everything between the old end and it is a hole that reads as zeros.
bool extendWithZeros(const char* who, const char* name, int fd, const void* zero, uint64_t typeSize,
                     uint64_t size, uint64_t total)
{
    const uint64_t from = total - typeSize > size ? total - typeSize : size;
    // (count - 1) * typeSize wraps for count 0 and becomes a negative
    // offset, which the seek refuses.
    if (lseek(fd, static_cast<off_t>(from), SEEK_SET) == static_cast<off_t>(-1)) {
        std::fprintf(stderr, "%s: lseek(%s) failed: %s\n", who, name, systemError());
        return false;
    }
    if (write(fd, zero, total - from) == -1) {
        std::fprintf(stderr, "%s: write(%s) failed: %s\n", who, name, systemError());
        return false;
    }
    return true;
}

// Reserves the disk blocks of bytes [0, total) of fd, extending the file
// to total bytes when it is shorter; the bytes it holds are kept and new
// ones read as zeros.  A shared mapping writes its pages back whenever the
// kernel likes: over a hole of a sparse file on a full disk (or past a
// file-size limit) that write-back has nowhere to report to but SIGBUS.
// With every block reserved first, a full disk shows here, as an error.
bool reserve(const char* who, const char* name, int fd, uint64_t total)
{
    const int error = posix_fallocate(fd, 0, static_cast<off_t>(total));
    if (error != 0) {
        std::fprintf(stderr, "%s: unable to reserve %llu bytes for %s: %s\n", who,
                     static_cast<unsigned long long>(total), name, std::strerror(error));
        return false;
    }
    return true;
}

// Removes name when it is a regular file (never a device such as
// /dev/full, nor a directory).
void removeIfRegular(const char* name)
{
    struct stat st;
    if (lstat(name, &st) == 0 && S_ISREG(st.st_mode)) unlink(name);
}

}  // namespace

char* mallocFilename(const char* basename, const char* suffix)
{
    const char* who = "mallocFilename()";
    if (!basename) std::fprintf(stderr, "%s: WARNING: basename == NULL\n", who);
    if (!suffix) std::fprintf(stderr, "%s: WARNING: suffix == NULL\n", who);
    if (!basename && !suffix) {
        std::fprintf(stderr, "%s: ERROR: basename == NULL && suffix == NULL\n", who);
        return nullptr;
    }
    if (!basename) basename = "";
    if (!suffix) suffix = "";

    const std::size_t len = std::strlen(basename) + std::strlen(suffix);
    if (len > maxNameLength) {
        std::fprintf(stderr, "%s: ERROR: filename %s%s too big\n", who, basename, suffix);
        return nullptr;
    }
    char* name = static_cast<char*>(std::malloc(len + 2));
    if (!name) {
        std::fprintf(stderr, "%s: malloc(%ld) failed!\n", who, static_cast<long>(len + 2));
        return nullptr;
    }
    const int produced = std::snprintf(name, len + 1, "%s%s", basename, suffix);
    if (produced < 0 || static_cast<std::size_t>(produced) != len) {
        std::fprintf(stderr, "%s: ERROR snprintf() returns %ld instead of %ld\n", who,
                     static_cast<long>(produced), static_cast<long>(len));
        std::free(name);
        return nullptr;
    }
    return name;
}

void* mapRO_File2Array(const char* name, int* fd, uint64_t arraySize, uint64_t typeSize)
{
    const char* who = "mapRO_File2Array()";
    *fd = -1;
    struct stat st;
    if (stat(name, &st) != 0) {
        std::fprintf(stderr, "%s: stat(%s) failed: %s\n", who, name, systemError());
        return nullptr;
    }
    const auto size = static_cast<uint64_t>(st.st_size);
    // A zero element size describes no array; it is refused like any size
    // the file is not a multiple of (and keeps the division below sound).
    if (typeSize == 0 || size % typeSize != 0) {
        std::fprintf(stderr, "%s: size of %s doesn't match 'typeSize' (%ld) multiple size\n", who,
                     name, static_cast<long>(typeSize));
        return nullptr;
    }
    const uint64_t elements = size / typeSize;
    if (elements < arraySize) {
        std::fprintf(stderr, "%s: ERROR: size of %s smaller than arraySize (%ld < %ld/%ld)\n", who,
                     name, static_cast<long>(arraySize), static_cast<long>(size),
                     static_cast<long>(typeSize));
        return nullptr;
    }
    if (elements > arraySize)
        std::fprintf(stderr, "%s: WARNING: size of %s bigger than arraySize (%ld < %ld/%ld)\n", who,
                     name, static_cast<long>(arraySize), static_cast<long>(size),
                     static_cast<long>(typeSize));

    const int d = open(name, O_RDONLY);
    if (d == -1) {
        std::fprintf(stderr, "%s: open(%s) failed: %s\n", who, name, systemError());
        return nullptr;
    }
    // elements >= arraySize, so the product fits in the file size.
    void* address =
        mapDescriptor(who, name, d, arraySize * typeSize, PROT_READ, MAP_PRIVATE | MAP_POPULATE);
    if (address) *fd = d;
    return address;
}

void* mapRWCreate_File2Array(const char* name, int* fd, uint64_t count, uint64_t typeSize)
{
    const char* who = "mapRWCreate_File2Array()";
    *fd = -1;
    void* zero = std::calloc(1, typeSize);
    if (!zero) {
        std::fprintf(stderr, "%s: calloc(%ld) failed.\n", who, static_cast<long>(typeSize));
        return nullptr;
    }
    const int d = open(name, O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (d == -1) {
        std::fprintf(stderr, "%s: open(%s) failed: %s\n", who, name, systemError());
        std::free(zero);
        return nullptr;
    }
    // The emptied file gets its size from its last element alone; then its
    // blocks are reserved, which keeps the zeros.
    const bool sized = extendWithZeros(who, name, d, zero, typeSize, 0, count * typeSize) &&
                       reserve(who, name, d, count * typeSize);
    std::free(zero);
    if (!sized) {
        // The emptied file holds nothing of use; a file of the wrong size
        // left behind would only be mistaken for an array later.
        close(d);
        removeIfRegular(name);
        return nullptr;
    }
    void* address = mapDescriptor(who, name, d, count * typeSize, PROT_READ | PROT_WRITE,
                                  MAP_SHARED | MAP_NORESERVE);
    if (address) *fd = d;
    return address;
}

void* mapRW_File2Array(const char* name, int* fd, uint64_t count, uint64_t typeSize)
{
    const char* who = "mapRW_File2Array()";
    *fd = -1;
    void* zero = std::calloc(1, typeSize);
    if (!zero) {
        std::fprintf(stderr, "%s: calloc(%ld) failed.\n", who, static_cast<long>(typeSize));
        return nullptr;
    }
    const int d = open(name, O_RDWR, 0600);
    if (d == -1) {
        std::fprintf(stderr, "%s: open(%s) failed: %s\n", who, name, systemError());
        std::free(zero);
        return nullptr;
    }
    bool sized = true;
    struct stat st;
    if (fstat(d, &st) != 0) {
        std::fprintf(stderr, "%s: stat(%s) failed: %s\n", who, name, systemError());
        sized = false;
    } else {
        // Only a file shorter than count elements is touched, and only past
        // its end: the elements it holds are the caller's data.
        const auto size = static_cast<uint64_t>(st.st_size);
        const uint64_t total = count * typeSize;
        if (size < total) sized = extendWithZeros(who, name, d, zero, typeSize, size, total);
        // Holes inside the file are reserved too: the mapping writes there.
        sized = sized && reserve(who, name, d, total);
    }
    std::free(zero);
    if (!sized) {
        close(d);
        return nullptr;
    }
    void* address =
        mapDescriptor(who, name, d, count * typeSize, PROT_READ | PROT_WRITE, MAP_SHARED);
    if (address) *fd = d;
    return address;
}

int unmap_File2Array(void* address, uint64_t count, int fd)
{
    if (munmap(address, count * sizeof(Complex)) != 0) {
        std::fprintf(stderr, "%s: munmap() failed: %s\n", "unmap_File2Array()", systemError());
        giveUp();
    }
    return close(fd);
}

void releasePages(void* address, uint64_t count, uint64_t typeSize)
{
    // Only advice: a refusal leaves the pages where they are, and the run
    // stays right, only larger.
    if (address && count) madvise(address, count * typeSize, MADV_DONTNEED);
}

int finishWrite(std::FILE* f, bool written)
{
    int error = written ? 0 : (errno ? errno : EIO);
    if (!error && std::fflush(f) != 0) error = errno;
    if (std::fclose(f) != 0 && !error) error = errno ? errno : EIO;
    return error;
}

void writearray(const void* data, uint64_t count, uint64_t typeSize, const char* name)
{
    const char* who = "writearray()";
    if (!data) {
        std::fprintf(stderr, "%s: data == NULL. Giving up!\n", who);
        giveUp();
    }
    if (!name) {
        std::fprintf(stderr, "%s: filename == NULL. Giving up!\n", who);
        giveUp();
    }
    std::FILE* f = std::fopen(name, "w");
    if (!f) {
        std::fprintf(stderr, "%s: Can't open file %s: %s\n", who, name, systemError());
        giveUp();
    }
    errno = 0;
    bool ok = std::fwrite(data, typeSize, count, f) == count;
    if (const int error = finishWrite(f, ok)) {
        std::fprintf(stderr, "Can't write array on file %s: %s\n", name, std::strerror(error));
        // A file cut short (a full disk, a size limit) is no array; removed,
        // it cannot be taken up by a later run.
        removeIfRegular(name);
        giveUp();
    }
}

void* mkmmapcopy(const void* data, int64_t count, uint64_t typeSize, const char* basename,
                 const char* suffix, char mode, int* fd)
{
    const char* who = "mkmmapcopy()";
    const char* refusal = nullptr;
    if (!data)
        refusal = "%s: input array == NULL. Giving up\n";
    else if (count < 1)
        refusal = "%s: input array size < 1. Giving up\n";
    else if (!basename)
        refusal = "%s: input basename == NULL. Giving up\n";
    else if (!suffix)
        refusal = "%s: input suffix == NULL. Giving up\n";
    else if (mode != 'r' && mode != 'w' && mode != '-')
        refusal = "%s: input parameter mode not 'r', not 'w' and not '-'. Giving up\n";
    if (refusal) {
        std::fprintf(stderr, refusal, who);
        giveUp();
    }

    // One byte more than the joined name needs, and no length limit.
    char* name = joinNames(basename, suffix, 1);
    if (!name) {
        std::fprintf(stderr, "%s: unable to allocate filename. Giving up\n", who);
        giveUp();
    }
    const auto n = static_cast<uint64_t>(count);
    const clock_t start = clock();
    writearray(data, n, typeSize, name);
    const clock_t end = clock();
    print_time(name, static_cast<double>(start), static_cast<double>(end));
    std::fflush(stdout);
    if (!manifestRecord(basename, suffix, data, n * typeSize)) giveUp();

    void* address = nullptr;
    if (mode == 'r')
        address = mapRO_File2Array(name, fd, n, typeSize);
    else if (mode == 'w')
        address = mapRW_File2Array(name, fd, n, typeSize);
    std::free(name);
    return address;
}

Complex* mapfile(const char* name, const char* basename, int64_t count, int* fd)
{
    const char* who = "mapfile()";
    const char* refusal = nullptr;
    if (!name)
        refusal = "%s: name == NULL. Giving up\n";
    else if (!basename)
        refusal = "%s: basename == NULL. Giving up\n";
    else if (count < 1)
        refusal = "%s: size < 1. Giving up\n";
    else if (!fd)
        refusal = "%s: fd == NULL. Giving up\n";
    if (refusal) {
        std::fprintf(stderr, refusal, who);
        giveUp();
    }

    char* fileName = joinNames(basename, name, 0);
    if (!fileName) {
        std::fprintf(stderr, "%s: unable to allocate filename. Giving up\n", who);
        giveUp();
    }
    const auto elements = static_cast<uint64_t>(count);
    void* address = mapRO_File2Array(fileName, fd, elements, sizeof(Complex));
    std::free(fileName);
    // A stored array is used only when it is the one this base name's
    // manifest says was written (or, with a warning, when it has no line).
    if (address && !manifestVerify(basename, name, address, elements * sizeof(Complex))) {
        unmap_File2Array(address, elements, *fd);
        *fd = -1;
        return nullptr;
    }
    return static_cast<Complex*>(address);
}
