// runsteps-prep q: everything a run needs to know about the prime q besides
// q itself.  The programs read the divisors of q - 1 from "divfile.res" (one
// intermediate field of Q(zeta_q) per divisor) and take a primitive root g
// on their command line; this tool writes both for any admissible q:
//
//   divfile.res    the number of divisors of q - 1, then every divisor,
//                  ascending, one per line (1 first, q - 1 last)
//   primroot.res   the least primitive root g modulo q
//
// and prints g on standard output, so that a script can say
// g=$(runsteps-prep q).
//
// q must be an odd prime no larger than qLimit: the programs walk the
// residues g^m mod q in signed 64-bit integers, and every product of two
// residues below q <= qLimit stays below 2^63.  Input is checked in full
// before anything is written, and each file is written to a temporary name
// first and then renamed over its final name, so a refused q or a failed
// write never leaves a missing, truncated or stale-but-modified file.
#include "compute/checks.h"
#include "version/version.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

void usage(const char* prog, std::FILE* stream = stderr)
{
    std::fprintf(stream, "USAGE: %s q\n", prog);
    std::fprintf(stream, "     where: <q> is an odd prime no larger than %" PRId64 "\n", qLimit);
    std::fprintf(stream, "     writes divfile.res (the divisors of q-1) and primroot.res (the least primitive root\n");
    std::fprintf(stream, "     modulo q) in the current directory and prints the primitive root\n");
}

// Reads q from its argument: a whole decimal number made of digits only (no
// sign, no blanks, nothing after it), then an odd prime within qLimit.
// Prints the reason and returns false when the argument is not such a q.
bool readModulus(const char* text, uint64_t* q)
{
    const size_t length = std::strlen(text);
    if (length == 0 || std::strspn(text, "0123456789") != length) {
        std::fprintf(stderr, "readModulus(): q = \"%s\" is not a whole decimal number. Giving up\n", text);
        return false;
    }
    // Accumulate with a cap: anything above qLimit is refused whatever its
    // size, so there is no need to represent it exactly.
    uint64_t value = 0;
    bool tooLarge = false;
    for (const char* c = text; *c; ++c) {
        value = value * 10 + static_cast<uint64_t>(*c - '0');
        if (value > static_cast<uint64_t>(qLimit)) {
            tooLarge = true;
            break;
        }
    }
    if (tooLarge) {
        std::fprintf(stderr,
                     "readModulus(): q = %s is larger than %" PRId64
                     ", the largest modulus whose residues multiply in 64 bits. Giving up\n",
                     text, qLimit);
        return false;
    }
    if (value < 3 || value % 2 == 0 || !isPrime(value)) {
        std::fprintf(stderr, "readModulus(): q = %" PRIu64 " is not an odd prime. Giving up\n", value);
        return false;
    }
    *q = value;
    return true;
}

// Every divisor of n >= 1, ascending.  Built from the factorisation: the
// list for p1^e1 ... pk^ek is the list for the first k - 1 prime powers
// times p_k^j, j = 0 ... e_k.  n < 2^32 here has at most 1536 divisors.
std::vector<uint64_t> divisorsOf(uint64_t n)
{
    std::vector<uint64_t> divisors{1};
    uint64_t rest = n;
    for (uint64_t p : primeFactors(n)) {
        const size_t before = divisors.size();
        uint64_t power = 1;
        while (rest % p == 0) {
            rest /= p;
            power *= p;
            for (size_t i = 0; i < before; ++i) divisors.push_back(divisors[i] * power);
        }
    }
    std::sort(divisors.begin(), divisors.end());
    return divisors;
}

// A file written under a temporary name beside its final name.
struct PendingFile {
    std::string finalName;
    std::string tempName;
};

// Writes text to a fresh temporary file beside name, flushed to the disk,
// with the permissions an ordinary new file would get.  Prints the reason
// and returns false (with nothing left behind) on failure.
bool writeTemporary(const std::string& name, const std::string& text, PendingFile* pending)
{
    std::string temp = name + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        std::fprintf(stderr, "writeTemporary(): unable to create a temporary file for \"%s\": %s. Giving up\n",
                     name.c_str(), std::strerror(errno));
        return false;
    }
    const mode_t mask = umask(0);
    umask(mask);
    int error = fchmod(fd, 0666 & ~mask) == 0 ? 0 : errno;
    size_t done = 0;
    while (!error && done < text.size()) {
        const ssize_t w = write(fd, text.data() + done, text.size() - done);
        if (w > 0)
            done += static_cast<size_t>(w);
        else if (w == 0)
            error = EIO;  // no progress: never spin on a write that makes none
        else if (errno != EINTR)
            error = errno;
    }
    // The rename below is only a safe replacement when the data it exposes
    // is on the disk first.
    if (!error && fsync(fd) != 0) error = errno;
    if (close(fd) != 0 && !error) error = errno;
    if (error) {
        std::fprintf(stderr, "writeTemporary(): unable to write \"%s\": %s. Giving up\n", temp.c_str(),
                     std::strerror(error));
        unlink(temp.c_str());
        return false;
    }
    *pending = {name, temp};
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    // Asked for, the usage text goes to standard output.  These two words
    // can never be a q, which is digits only.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        usage(argv[0], stdout);
        std::printf("       %s --help | --version\n", argv[0]);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("runsteps-prep %s\n", programVersion());
        return 0;
    }
    if (argc != 2) {
        usage(argv[0]);
        return 1;
    }
    uint64_t q = 0;
    if (!readModulus(argv[1], &q)) return 1;

    const std::vector<uint64_t> divisors = divisorsOf(q - 1);
    const uint64_t g = leastPrimitiveRoot(q);

    std::string divfile = std::to_string(divisors.size()) + "\n";
    for (uint64_t d : divisors) divfile += std::to_string(d) + "\n";

    PendingFile files[2];
    if (!writeTemporary("divfile.res", divfile, &files[0])) return 1;
    if (!writeTemporary("primroot.res", std::to_string(g) + "\n", &files[1])) {
        unlink(files[0].tempName.c_str());
        return 1;
    }
    for (int i = 0; i < 2; ++i) {
        if (std::rename(files[i].tempName.c_str(), files[i].finalName.c_str()) != 0) {
            std::fprintf(stderr, "main(): unable to rename \"%s\" to \"%s\": %s. Giving up\n",
                         files[i].tempName.c_str(), files[i].finalName.c_str(), std::strerror(errno));
            for (int j = i; j < 2; ++j) unlink(files[j].tempName.c_str());
            return 1;
        }
    }

    std::printf("%" PRIu64 "\n", g);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "main(): unable to print the primitive root %" PRIu64 ": %s\n", g,
                     std::strerror(errno));
        return 1;
    }
    return 0;
}
