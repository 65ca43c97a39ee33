// Placeholder until this module is written: every entry aborts.
#include "mmap/mmap.h"
#include <cstdlib>

char* mallocFilename(const char*, const char*) { std::abort(); }
void* mapRO_File2Array(const char*, int*, uint64_t, uint64_t) { std::abort(); }
void* mapRWCreate_File2Array(const char*, int*, uint64_t, uint64_t) { std::abort(); }
void* mapRW_File2Array(const char*, int*, uint64_t, uint64_t) { std::abort(); }
int unmap_File2Array(void*, uint64_t, int) { std::abort(); }
void writearray(const void*, uint64_t, uint64_t, const char*) { std::abort(); }
void* mkmmapcopy(const void*, int64_t, uint64_t, const char*, const char*, char, int*) { std::abort(); }
Complex* mapfile(const char*, const char*, int64_t, int*) { std::abort(); }
