/*
 * Reads the divisor list from "divfile.res" in the working directory and searches such lists.
 * getDivisors gets a stream from openDivisorFile, takes the count and then the entries through
 * readWholeNumber, and closes the stream whether or not the reading succeeded. An empty token
 * tells it that the file ended, a filled one that the text was no valid number, and its message
 * follows from that. Entries stored before a failure stay in the list.
 */
#include "numtheory/divisors.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool readWholeNumber(std::FILE* f, uint64_t* value, std::string* token)
{
    // Room for the 64 characters that %64s admits and the terminating zero.
    char text[65] = "";
    token->clear();
    if (std::fscanf(f, "%64s", text) != 1) return false;
    *token = text;
    uint64_t v = 0;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9') return false;
        const uint64_t digit = static_cast<uint64_t>(*c - '0');
        // Tests 10 * v + digit <= INT64_MAX before forming it. With v = 922337203685477580 a last
        // digit 7 is accepted, while 8 lowers the bound to 922337203685477579 and is refused.
        if (v > (static_cast<uint64_t>(INT64_MAX) - digit) / 10) return false;
        v = 10 * v + digit;
    }
    // A token cut at 64 characters has more digits than any 64-bit number.
    if (token->size() == 64) return false;
    *value = v;
    return true;
}

Status openDivisorFile(const char* who, std::FILE** f)
{
    *f = nullptr;
    // Opened without waiting (a FIFO with no writer would block the open
    // itself), then checked to be a regular file before any read.
    const int fd = open("divfile.res", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd == -1) {
        if (errno == ENOENT) return failure("%s: ERROR: File divfile.res doesn't exist\n", who);
        return failure("%s: can't open \"divfile.res\": %s. Giving up\n", who, std::strerror(errno));
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const bool directory = S_ISDIR(st.st_mode);
        close(fd);
        if (directory) return failure("%s: can't read \"divfile.res\": %s. Giving up\n", who, std::strerror(EISDIR));
        return failure("%s: \"divfile.res\" is not a regular file (a FIFO, a device or a socket). Giving up\n", who);
    }
    *f = fdopen(fd, "r");
    if (!*f) {
        // Saved because close may change errno. Until fdopen succeeds the descriptor must be
        // closed here; afterwards fclose does it.
        const int error = errno;
        close(fd);
        return failure("%s: can't open \"divfile.res\": %s. Giving up\n", who, std::strerror(error));
    }
    return {};
}

Status getDivisors(int64_t* list, int64_t c)
{
    static const char* const me = "getDivisors()";
    FILE* f = nullptr;
    if (Status s = openDivisorFile(me, &f); !s) return s;
    uint64_t count = 0;
    std::string token;
    Status status;
    if (!readWholeNumber(f, &count, &token))
        status = failure("%s: unable to read first line from \"divfile.res\"\n", me);
    // The list needs room for c entries. The first failure ends the loop, so later slots keep what
    // they held.
    for (int64_t i = 0; status && i < c; ++i) {
        uint64_t d = 0;
        if (readWholeNumber(f, &d, &token))
            list[i] = static_cast<int64_t>(d);
        else if (token.empty())
            status = failure("%s: unable to read %ld line from \"divfile.res\"\n", me, static_cast<long>(i));
        else
            status = failure("%s: divisor %ld of \"divfile.res\" is \"%s\", not a whole decimal number below 2^63. Giving up\n",
                             me, static_cast<long>(i), token.c_str());
    }
    uint64_t extra = 0;
    // A number or any other token counts as something left over; trailing blanks leave the token
    // empty and pass. When c differs from the count, the rest of the file is not looked at.
    if (status && static_cast<int64_t>(count) == c && (readWholeNumber(f, &extra, &token) || !token.empty()))
        status = failure("%s: \"divfile.res\" holds \"%s\" after the %ld divisors its first line announces. "
                         "Giving up\n",
                         me, token.c_str(), static_cast<long>(c));
    std::fclose(f);
    return status;
}

int64_t binarySearch(const int64_t* a, int64_t lo, int64_t hi, int64_t key)
{
    // Both ends are inclusive, so lo > hi is an empty range and gives -1.
    while (lo <= hi) {
        const int64_t mid = lo + ((hi - lo) >> 1);
        if (a[mid] == key) return mid;
        if (a[mid] < key)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}
