// The divisors of q-1, read from "divfile.res".
#pragma once

#include "type/status.h"

#include <cstdint>
#include <cstdio>
#include <string>

// The next whitespace-separated token of f as a whole decimal number: digits
// only, at most INT64_MAX.  false when there is no token (token empty) or
// it is no such number (token holds it, cut at 64 characters).
bool readWholeNumber(std::FILE* f, uint64_t* value, std::string* token);

// Opens "divfile.res" for reading; it must be a regular file.  A FIFO
// would block the run until something wrote into it, and a device or a
// socket is no list: either is refused.  Fails with "<who>: ..." when the
// file is missing ("ERROR: File divfile.res doesn't exist"), cannot be
// opened or is not a regular file.
Status openDivisorFile(const char* who, std::FILE** f);

// Reads c divisors (after the count) from "divfile.res" into list[0..c-1].
// Fails, with a message that names the entry, when the file cannot be
// opened or an entry is missing or is no whole number: an entry that does
// not read must not leave whatever the list held in its slot, nor a
// wrapped negative number.  When c is the count the file announces,
// anything after its c-th entry fails as well: the count and the list then
// disagree, and either may be the wrong one.
Status getDivisors(int64_t* list, int64_t c);
// Position of key in the ascending a[lo..hi], or -1.
int64_t binarySearch(const int64_t* a, int64_t lo, int64_t hi, int64_t key);
