// Array files: raw little-endian elements back to back, no header.  Every
// array file of a run holds n = (q-1)/2 Complex elements (32 bytes each).
// Files are named basename + suffix; they are the run's working memory and
// its resume points, and they are never deleted (a file whose writing
// failed part way, which holds no array, is).  Which run wrote each stored
// file is kept in the base name's manifest (mmap/manifest.h).
#pragma once

#include "precision/profile.h"

#include <cstdint>
#include <cstdio>

// --- names and mappings -------------------------------------------------

// basename followed by suffix (either may be null), at most 255 characters;
// a malloc'ed name the caller frees, or nullptr after a message.
char* mallocFilename(const char* basename, const char* suffix);

// Read-only private mapping of an existing file (pre-faulted).  The file
// must hold at least arraySize elements of typeSize bytes.
void* mapRO_File2Array(const char* name, int* fd, uint64_t arraySize, uint64_t typeSize);
// Creates (or empties) the file, gives it count elements of zeros and maps
// it shared read-write without swap reservation.
void* mapRWCreate_File2Array(const char* name, int* fd, uint64_t count, uint64_t typeSize);
// Shared read-write mapping of an existing file; its elements are kept.
void* mapRW_File2Array(const char* name, int* fd, uint64_t count, uint64_t typeSize);
// Releases a mapping of count Complex elements and closes fd; returns the
// result of close.  Ends the process when the mapping cannot be released.
int unmap_File2Array(void* address, uint64_t count, int fd);

// Gives a shared mapping's resident pages back to the page cache
// (madvise MADV_DONTNEED): the file keeps its contents, a later access
// faults them in again, and the process's resident set shrinks now.
void releasePages(void* address, uint64_t count, uint64_t typeSize);

// Finishes a stream that was written to: flushes and closes it.  A full
// disk may show only when the buffer is flushed or the file closed, and a
// file cut short there is as lost as one whose write failed outright; so
// this returns 0 only when `written` (the writes went through) and the
// flush and close succeeded, otherwise the error number of the failure.
int finishWrite(FILE* f, bool written);

// Writes count elements to the file in one call; ends the process on error.
void writearray(const void* data, uint64_t count, uint64_t typeSize, const char* name);
// Writes data to basename+suffix (timed), then maps it: mode 'r' read-only,
// 'w' read-write, '-' not at all (returns nullptr).
void* mkmmapcopy(const void* data, int64_t count, uint64_t typeSize, const char* basename,
                 const char* suffix, char mode, int* fd);
// Read-only mapping of basename+name as count Complex elements, or nullptr.
Complex* mapfile(const char* name, const char* basename, int64_t count, int* fd);

// --- element-wise loads and dumps -----------------------------------------

// destination[i] = source[i] / n for the file basename+name of n elements.
Complex* copyAndNormalizeFFTFileInMappedFile(Complex* destination, int64_t n, uint64_t elementSize,
                                             const char* basename, const char* name);
// destination[i] = conj(source[i]) / n.
Complex* coniugateAndDivideFFTFileInMappedFile(Complex* destination, int64_t n,
                                               uint64_t elementSize, const char* basename,
                                               const char* name);
void readLongDoubleValues(Real* destination, uint64_t q, int header, const char* filename);
void writeRealValues(const Real* array, uint64_t count, const char* filename);
int readComplexArray(Complex* destination, uint64_t count, const char* filename);
void prntc(const Complex* array, uint64_t count);
void prntr(const Real* array, uint64_t count);
int printcomplexvector(const Complex* array, int64_t first, int64_t step, int64_t end,
                       const char* name, FILE* stream);
