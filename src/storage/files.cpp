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
// Every failure comes back as a Status whose message names the call and
// the file; the three mappings by their own names print it and return
// nullptr instead, leaving the decision to the caller.
#include "storage/mmap.h"

#include "storage/manifest.h"
#include "type/type.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* systemError() { return std::strerror(errno); }

const char* nameMapping(Mapping kind)
{
    switch (kind) {
    case Mapping::ReadOnly: return "mapRO_File2Array()";
    case Mapping::Created: return "mapRWCreate_File2Array()";
    case Mapping::ReadWrite: break;
    }
    return "mapRW_File2Array()";
}

// Maps length bytes of fd with the given protection and flags; on failure
// closes fd.
Status mapDescriptor(const char* who, const char* name, int fd, uint64_t length, int prot, int flags,
                     void** address)
{
    void* a = mmap(nullptr, length, prot, flags, fd, 0);
    if (a == MAP_FAILED) {
        const Status failed = failure("%s: mmap(%s) failed: %s\n", who, name, systemError());
        close(fd);
        return failed;
    }
    *address = a;
    return {};
}

// Brings the open file fd from `size` bytes to `total` bytes without
// touching the bytes it holds: the missing tail is written from the zero
// element, at most one element's worth, placed at the end so that
// everything between the old end and it is a hole that reads as zeros.
Status extendWithZeros(const char* who, const char* name, int fd, const void* zero, uint64_t typeSize,
                       uint64_t size, uint64_t total)
{
    const uint64_t from = total - typeSize > size ? total - typeSize : size;
    // (count - 1) * typeSize wraps for count 0 and becomes a negative
    // offset, which the seek refuses.
    if (lseek(fd, static_cast<off_t>(from), SEEK_SET) == static_cast<off_t>(-1))
        return failure("%s: lseek(%s) failed: %s\n", who, name, systemError());
    if (write(fd, zero, total - from) == -1) return failure("%s: write(%s) failed: %s\n", who, name, systemError());
    return {};
}

// Reserves the disk blocks of bytes [0, total) of fd, extending the file
// to total bytes when it is shorter; the bytes it holds are kept and new
// ones read as zeros.  A shared mapping writes its pages back whenever the
// kernel likes: over a hole of a sparse file on a full disk (or past a
// file-size limit) that write-back has nowhere to report to but SIGBUS.
// With every block reserved first, a full disk shows here, as an error.
Status reserve(const char* who, const char* name, int fd, uint64_t total)
{
    const int error = posix_fallocate(fd, 0, static_cast<off_t>(total));
    if (error != 0)
        return failure("%s: unable to reserve %llu bytes for %s: %s\n", who, static_cast<unsigned long long>(total),
                       name, std::strerror(error));
    return {};
}

// Removes name when it is a regular file (never a device such as
// /dev/full, nor a directory).
void removeIfRegular(const char* name)
{
    struct stat st;
    if (lstat(name, &st) == 0 && S_ISREG(st.st_mode)) unlink(name);
}

Status mapReadOnly(const char* name, uint64_t arraySize, uint64_t typeSize, int* fd, void** address)
{
    const char* who = nameMapping(Mapping::ReadOnly);
    struct stat st;
    if (stat(name, &st) != 0) return failure("%s: stat(%s) failed: %s\n", who, name, systemError());
    const auto size = static_cast<uint64_t>(st.st_size);
    // A zero element size describes no array; it is refused like any size
    // the file is not a multiple of (and keeps the division below sound).
    if (typeSize == 0 || size % typeSize != 0)
        return failure("%s: size of %s doesn't match 'typeSize' (%ld) multiple size\n", who, name,
                       static_cast<long>(typeSize));
    const uint64_t elements = size / typeSize;
    if (elements < arraySize)
        return failure("%s: ERROR: size of %s smaller than arraySize (%ld < %ld/%ld)\n", who, name,
                       static_cast<long>(arraySize), static_cast<long>(size), static_cast<long>(typeSize));
    if (elements > arraySize)
        std::fprintf(stderr, "%s: WARNING: size of %s bigger than arraySize (%ld < %ld/%ld)\n", who, name,
                     static_cast<long>(arraySize), static_cast<long>(size), static_cast<long>(typeSize));

    const int d = open(name, O_RDONLY);
    if (d == -1) return failure("%s: open(%s) failed: %s\n", who, name, systemError());
    // elements >= arraySize, so the product fits in the file size.
    if (Status s = mapDescriptor(who, name, d, arraySize * typeSize, PROT_READ, MAP_PRIVATE | MAP_POPULATE, address);
        !s)
        return s;
    *fd = d;
    return {};
}

// The two shared mappings, which differ only in what happens to the file
// before it is mapped: a created file is emptied and given its size from
// its last element alone, an existing one keeps every element it holds
// and is extended only past its end.  Either way its blocks are reserved.
Status mapShared(Mapping kind, const char* name, uint64_t count, uint64_t typeSize, int* fd, void** address)
{
    const char* who = nameMapping(kind);
    const bool create = kind == Mapping::Created;
    void* zero = std::calloc(1, typeSize);
    if (!zero) return failure("%s: calloc(%ld) failed.\n", who, static_cast<long>(typeSize));
    // Never through a symbolic link: the run would write into a file
    // outside its folder.
    const int d = create ? open(name, O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600)
                         : open(name, O_RDWR | O_NOFOLLOW, 0600);
    if (d == -1) {
        const Status failed = failure("%s: open(%s) failed: %s\n", who, name, systemError());
        std::free(zero);
        return failed;
    }
    const uint64_t total = count * typeSize;
    Status sized;
    if (create) {
        sized = extendWithZeros(who, name, d, zero, typeSize, 0, total);
    } else {
        struct stat st;
        if (fstat(d, &st) != 0) {
            sized = failure("%s: stat(%s) failed: %s\n", who, name, systemError());
        } else {
            // Only a file shorter than count elements is touched, and only
            // past its end: the elements it holds are the caller's data.
            const auto size = static_cast<uint64_t>(st.st_size);
            if (size < total) sized = extendWithZeros(who, name, d, zero, typeSize, size, total);
        }
    }
    // Holes inside an existing file are reserved too: the mapping writes there.
    if (sized) sized = reserve(who, name, d, total);
    std::free(zero);
    if (!sized) {
        close(d);
        // The emptied file holds nothing of use; a file of the wrong size
        // left behind would only be mistaken for an array later.
        if (create) removeIfRegular(name);
        return sized;
    }
    const int flags = create ? MAP_SHARED | MAP_NORESERVE : MAP_SHARED;
    if (Status s = mapDescriptor(who, name, d, total, PROT_READ | PROT_WRITE, flags, address); !s) return s;
    // Pages of the page cache in 2 MiB folios where the file system and
    // the kernel allow it: a run fills its new files through the mapping,
    // and with 4 KiB pages every page is a fault and an insertion into the
    // file's page cache, which threads filling one file take in turn; with
    // many threads the faults alone can cost as much system time as the
    // transforms take.  Only advice: refused, it changes nothing.
    (void)madvise(*address, total, MADV_HUGEPAGE);
    *fd = d;
    return {};
}

}  // namespace

Status joinFilename(const char* basename, const char* suffix, std::string* name)
{
    const std::size_t length = std::strlen(basename) + std::strlen(suffix);
    if (length > maxFilenameLength)
        return failure("%s: ERROR: filename %s%s too big\n", "mallocFilename()", basename, suffix);
    name->assign(basename).append(suffix);
    return {};
}

Status mapArray(Mapping kind, const char* name, uint64_t count, uint64_t typeSize, int* fd, void** address)
{
    *fd = -1;
    *address = nullptr;
    if (kind == Mapping::ReadOnly) return mapReadOnly(name, count, typeSize, fd, address);
    return mapShared(kind, name, count, typeSize, fd, address);
}

Status mapArrayFile(Mapping kind, const std::string& name, int64_t count, Array* array)
{
    (void)array->release();
    int fd = -1;
    void* address = nullptr;
    if (Status s = mapArray(kind, name.c_str(), static_cast<uint64_t>(count), sizeof(Complex), &fd, &address); !s)
        return s;
    *array = Array::ofFile(name, static_cast<Complex*>(address), count, fd);
    return {};
}

Status unmap_File2Array(void* address, uint64_t count, int fd)
{
    if (munmap(address, count * sizeof(Complex)) != 0)
        return failure("%s: munmap() failed: %s\n", "unmap_File2Array()", systemError());
    close(fd);
    return {};
}

void releasePages(void* address, uint64_t count, uint64_t typeSize)
{
    // Only advice: a refusal leaves the pages where they are, and the run
    // stays right, only larger.
    if (address && count) madvise(address, count * typeSize, MADV_DONTNEED);
}

void releaseWholePages(void* begin, void* end)
{
    static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t from = (reinterpret_cast<uintptr_t>(begin) + page - 1) / page * page;
    const uintptr_t to = reinterpret_cast<uintptr_t>(end) / page * page;
    if (from < to) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

int finishWrite(std::FILE* f, bool written)
{
    int error = written ? 0 : (errno ? errno : EIO);
    if (!error && std::fflush(f) != 0) error = errno;
    if (std::fclose(f) != 0 && !error) error = errno ? errno : EIO;
    return error;
}

std::FILE* createNoLink(const char* name)
{
    const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd == -1) return nullptr;
    std::FILE* f = fdopen(fd, "w");
    if (!f) {
        const int error = errno;
        close(fd);
        errno = error;
    }
    return f;
}

Status writearray(const void* data, uint64_t count, uint64_t typeSize, const char* name)
{
    const char* who = "writearray()";
    if (!data) return failure("%s: data == NULL. Giving up!\n", who);
    if (!name) return failure("%s: filename == NULL. Giving up!\n", who);
    std::FILE* f = createNoLink(name);
    if (!f) return failure("%s: Can't open file %s: %s\n", who, name, systemError());
    errno = 0;
    bool ok = std::fwrite(data, typeSize, count, f) == count;
    if (const int error = finishWrite(f, ok)) {
        const Status failed = failure("Can't write array on file %s: %s\n", name, std::strerror(error));
        // A file cut short (a full disk, a size limit) is no array; removed,
        // it cannot be taken up by a later run.
        removeIfRegular(name);
        return failed;
    }
    return {};
}

Status mkmmapcopy(const Complex* data, int64_t count, const char* basename, const char* suffix, char mode,
                  Array* mapped)
{
    const char* who = "mkmmapcopy()";
    if (mapped) (void)mapped->release();
    if (!data) return failure("%s: input array == NULL. Giving up\n", who);
    if (count < 1) return failure("%s: input array size < 1. Giving up\n", who);
    if (!basename) return failure("%s: input basename == NULL. Giving up\n", who);
    if (!suffix) return failure("%s: input suffix == NULL. Giving up\n", who);
    if (mode != 'r' && mode != 'w' && mode != '-')
        return failure("%s: input parameter mode not 'r', not 'w' and not '-'. Giving up\n", who);

    std::string name;
    if (Status s = joinFilename(basename, suffix, &name); !s) return s;
    const auto n = static_cast<uint64_t>(count);
    const double start = stageClock();
    if (Status s = writearray(data, n, sizeof(Complex), name.c_str()); !s) return s;
    print_time(name.c_str(), start, stageClock());
    std::fflush(stdout);
    if (Status s = manifestRecord(basename, suffix, data, n * sizeof(Complex)); !s) return s;

    if (mode == '-') return {};
    return mapArrayFile(mode == 'r' ? Mapping::ReadOnly : Mapping::ReadWrite, name, count, mapped);
}

Status createArrayFiles(const char* basename, std::span<const ArrayFile> files, int64_t count)
{
    const char* who = "createArrayFile()";
    for (const ArrayFile& f : files) (void)f.array->release();
    if (!basename) return failure("%s: no file name. Giving up\n", who);
    for (const ArrayFile& f : files)
        if (!f.suffix) return failure("%s: no file name. Giving up\n", who);
    if (count < 1) return failure("%s: array size < 1. Giving up\n", who);
    std::vector<std::string> names(files.size());
    std::vector<const char*> suffixes;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (Status s = joinFilename(basename, files[i].suffix, &names[i]); !s) return s;
        suffixes.push_back(files[i].suffix);
    }
    // The lines go first: a run stopped while a file is being filled
    // leaves a file of the right size that its line says is not whole.
    if (Status s = manifestPending(basename, suffixes); !s) return s;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (Status s = mapArrayFile(Mapping::Created, names[i], count, files[i].array); !s) {
            for (std::size_t j = 0; j < i; ++j) (void)files[j].array->release();
            return s;
        }
    }
    return {};
}

Status completeArrayFiles(const char* basename, std::span<const ArrayFile> files)
{
    // Each file's timing line: its hash, and the last one's the manifest's
    // one rewrite too.
    std::vector<std::string> names(files.size());
    std::vector<double> taken(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (Status s = joinFilename(basename, files[i].suffix, &names[i]); !s) return s;
        const Array& a = *files[i].array;
        const double start = stageClock();
        manifestNote(basename, files[i].suffix, a.data(), static_cast<uint64_t>(a.size()) * sizeof(Complex));
        taken[i] = stageClock() - start;
    }
    const double start = stageClock();
    if (Status s = manifestWrite(basename); !s) return s;
    if (!files.empty()) taken.back() += stageClock() - start;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const Array& a = *files[i].array;
        // Only a guard: the array is complete, and a refusal leaves it writable.
        (void)mprotect(a.data(), static_cast<std::size_t>(a.size()) * sizeof(Complex), PROT_READ);
        print_time(names[i].c_str(), 0, taken[i]);
    }
    std::fflush(stdout);
    return {};
}

Status mapfile(const char* name, const char* basename, int64_t count, Array* array)
{
    const char* who = "mapfile()";
    (void)array->release();
    if (!name) return failure("%s: name == NULL. Giving up\n", who);
    if (!basename) return failure("%s: basename == NULL. Giving up\n", who);
    if (count < 1) return failure("%s: size < 1. Giving up\n", who);

    std::string fileName;
    if (Status s = joinFilename(basename, name, &fileName); !s) return s;
    Array mapped;
    if (Status s = mapArrayFile(Mapping::ReadOnly, fileName, count, &mapped); !s) return s;
    // A stored array is used only when it is the one this base name's
    // manifest says was written (or, with a warning, when it has no line).
    if (Status s = manifestVerify(basename, name, mapped.data(), static_cast<uint64_t>(count) * sizeof(Complex)); !s)
        return s;
    *array = std::move(mapped);
    return {};
}
