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
#include "numtheory/checks.h"
#include "type/status.h"
#include "type/streams.h"
#include "version/version.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The usage text: on standard output when asked for, as the message of a
// refused command line otherwise.
std::string formatUsage(const char* prog)
{
    return std::string("USAGE: ") + prog + " q\n" +
           "     where: <q> is an odd prime no larger than " + std::to_string(qLimit) + "\n" +
           "     writes divfile.res (the divisors of q-1) and primroot.res (the least primitive root\n"
           "     modulo q) in the current directory and prints the primitive root\n";
}

// Reads q from its argument: a whole decimal number made of digits only (no
// sign, no blanks, nothing after it), then an odd prime within qLimit.
// Fails with the reason when the argument is not such a q.
Status readModulus(const char* text, uint64_t* q)
{
    const size_t length = std::strlen(text);
    if (length == 0 || std::strspn(text, "0123456789") != length)
        return failure("readModulus(): q = \"%s\" is not a whole decimal number. Giving up\n", text);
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
    if (tooLarge)
        return failure("readModulus(): q = %s is larger than %" PRId64
                       ", the largest modulus whose residues multiply in 64 bits. Giving up\n",
                       text, qLimit);
    if (value < 3 || value % 2 == 0 || !isPrime(value))
        return failure("readModulus(): q = %" PRIu64 " is not an odd prime. Giving up\n", value);
    *q = value;
    return {};
}

// Every divisor of n >= 1, ascending.  Built from the factorisation: the
// list for p1^e1 ... pk^ek is the list for the first k - 1 prime powers
// times p_k^j, j = 0 ... e_k.  n < 2^32 here has at most 1536 divisors.
std::vector<uint64_t> listDivisors(uint64_t n)
{
    std::vector<uint64_t> divisors{1};
    uint64_t rest = n;
    for (uint64_t p : findPrimeFactors(n)) {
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
// with the permissions an ordinary new file would get.  Fails with the
// reason (and with nothing left behind).
Status writeTemporary(const std::string& name, const std::string& text, PendingFile* pending)
{
    std::string temp = name + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        return failure("writeTemporary(): unable to create a temporary file for \"%s\": %s. Giving up\n",
                       name.c_str(), std::strerror(errno));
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
        unlink(temp.c_str());
        return failure("writeTemporary(): unable to write \"%s\": %s. Giving up\n", temp.c_str(),
                       std::strerror(error));
    }
    *pending = {name, temp};
    return {};
}

// Writes divfile.res and primroot.res for q: both under temporary names
// first, then each renamed over its final name.
Status writeFiles(uint64_t q, uint64_t g)
{
    const std::vector<uint64_t> divisors = listDivisors(q - 1);
    std::string divfile = std::to_string(divisors.size()) + "\n";
    for (uint64_t d : divisors) divfile += std::to_string(d) + "\n";

    PendingFile files[2];
    if (Status status = writeTemporary("divfile.res", divfile, &files[0]); !status) return status;
    if (Status status = writeTemporary("primroot.res", std::to_string(g) + "\n", &files[1]); !status) {
        unlink(files[0].tempName.c_str());
        return status;
    }
    for (int i = 0; i < 2; ++i) {
        if (std::rename(files[i].tempName.c_str(), files[i].finalName.c_str()) != 0) {
            const Status status = failure("main(): unable to rename \"%s\" to \"%s\": %s. Giving up\n",
                                          files[i].tempName.c_str(), files[i].finalName.c_str(),
                                          std::strerror(errno));
            for (int j = i; j < 2; ++j) unlink(files[j].tempName.c_str());
            return status;
        }
    }
    return {};
}

// Runs the tool on its arguments; a failure carries the message to print.
Status run(int argc, char** argv)
{
    if (argc != 2) return Status::failure(formatUsage(argv[0]));
    uint64_t q = 0;
    if (Status status = readModulus(argv[1], &q); !status) return status;
    const uint64_t g = findLeastPrimitiveRoot(q);
    if (Status status = writeFiles(q, g); !status) return status;

    std::printf("%" PRIu64 "\n", g);
    if (Status s = finishStandardOutput("main()"); !s)
        return joined(s, failure("main(): the primitive root %" PRIu64 " was not printed\n", g));
    return {};
}

}  // namespace

// What was asked for, or the message of what went wrong and status 1.
static int finish(const Status& status)
{
    if (status) return 0;
    std::fputs(status.message().c_str(), stderr);
    return 1;
}

int main(int argc, char** argv)
{
    // A closed pipe on standard output (runsteps-prep q | true) fails the
    // write with EPIPE, which is reported, instead of ending the tool with
    // SIGPIPE; and no file it writes takes the number of a closed stream.
    std::signal(SIGPIPE, SIG_IGN);
    holdStandardDescriptors();
    // Asked for, the usage text goes to standard output.  These two words
    // can never be a q, which is digits only.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(formatUsage(argv[0]).c_str(), stdout);
        std::printf("       %s --help | --version\n", argv[0]);
        return finish(finishStandardOutput("main()"));
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("runsteps-prep %s\n", programVersion());
        return finish(finishStandardOutput("main()"));
    }
    return finish(run(argc, argv));
}
