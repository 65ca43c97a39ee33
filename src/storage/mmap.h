// Array files: raw little-endian elements back to back, no header.  Every
// array file of a run holds n = (q-1)/2 Complex elements (32 bytes each).
// Files are named basename + suffix; they are the run's working memory and
// its resume points, and they are never deleted (a file whose writing
// failed part way, which holds no array, is).  Which run wrote each stored
// file is kept in the base name's manifest (mmap/manifest.h).
#pragma once

#include "precision/profile.h"
#include "storage/array.h"
#include "type/status.h"

#include <cstdint>
#include <cstddef>
#include <cstdio>
#include <span>
#include <string>

// --- names and mappings -------------------------------------------------

// The longest file name the program forms, basename and suffix together.
inline constexpr std::size_t maxFilenameLength = 255;

// The one joiner of file names: basename followed by suffix into *name
// when the two have at most maxFilenameLength characters, otherwise the
// failure "mallocFilename(): ERROR: filename <both> too big\n".
Status joinFilename(const char* basename, const char* suffix, std::string* name);

// The three mappings of an array file (see files.cpp).  Each maps count
// elements of typeSize bytes of the file name; *fd and *address are the
// descriptor and the mapping, or -1 and nullptr with a failure.
enum class Mapping {
    ReadOnly,   // a private, pre-faulted view of an existing file
    Created,    // the file created (or emptied) as count elements of zeros
    ReadWrite,  // a shared view of an existing file, its elements kept
};
Status mapArray(Mapping kind, const char* name, uint64_t count, uint64_t typeSize, int* fd, void** address);
// The same for count Complex elements, as an Array of the file name that
// unmaps and closes it when released; an empty *array with a failure.
Status mapArrayFile(Mapping kind, const std::string& name, int64_t count, Array* array);

// Releases a mapping of count Complex elements and closes fd (a failure to
// close a mapped file loses nothing, and is not one).
Status unmap_File2Array(void* address, uint64_t count, int fd);

// Gives a shared mapping's resident pages back to the page cache
// (madvise MADV_DONTNEED): the file keeps its contents, a later access
// faults them in again, and the process's resident set shrinks now.
void releasePages(void* address, uint64_t count, uint64_t typeSize);
// The same for the pages that lie wholly within [begin, end), for a pass
// that gives back what it has read as it goes.
void releaseWholePages(void* begin, void* end);

// Finishes a stream that was written to: flushes and closes it.  A full
// disk may show only when the buffer is flushed or the file closed, and a
// file cut short there is as lost as one whose write failed outright; so
// this returns 0 only when `written` (the writes went through) and the
// flush and close succeeded, otherwise the error number of the failure.
int finishWrite(FILE* f, bool written);

// Creates (or empties) name for writing as a stream, never through a
// symbolic link: a link there, which would make the run overwrite a file
// outside its folder, fails the open (ELOOP).  nullptr with errno set
// when the file cannot be opened.
std::FILE* createNoLink(const char* name);

// Writes count elements to the file in one call.
Status writearray(const void* data, uint64_t count, uint64_t typeSize, const char* name);
// Writes count elements of data to basename+suffix (timed), then maps it
// into *mapped: mode 'r' read-only, 'w' read-write, '-' not at all
// (*mapped, which may then be nullptr, is left as it is).
Status mkmmapcopy(const Complex* data, int64_t count, const char* basename, const char* suffix, char mode,
                  Array* mapped);
// Array files filled in place instead of written from a copy: the stage
// that makes the arrays writes their elements straight into shared
// mappings of the new files, in parallel when it runs on several threads,
// and no second pass copies them to the files.  createArrayFiles creates
// (or empties) basename + each suffix as count zero elements with every
// disk block reserved (a full disk fails here, never as SIGBUS later),
// marks the files in the manifest as not yet written, and maps each shared
// read-write into its Array; a failure leaves none of them mapped.
// completeArrayFiles, once every element is there, records the files in
// the manifest (one rewrite for all of them: the two transforms of a pair
// are made side by side), makes the mappings read-only and prints each
// file's timing line, as mkmmapcopy does for the files it writes.
struct ArrayFile {
    const char* suffix;
    Array* array;
};
Status createArrayFiles(const char* basename, std::span<const ArrayFile> files, int64_t count);
Status completeArrayFiles(const char* basename, std::span<const ArrayFile> files);
// Read-only mapping of basename+name as count Complex elements, checked
// against the base name's manifest.
Status mapfile(const char* name, const char* basename, int64_t count, Array* array);

// --- the load of a stored transform ---------------------------------------

// destination[i] = source[i] / n for the file basename+name of the n
// elements of destination.
Status copyAndNormalizeFFTFileInMappedFile(const Array& destination, const char* basename, const char* name);
