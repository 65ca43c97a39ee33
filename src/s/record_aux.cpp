// The companion of a record file: the whole record of one half, exactly.
//
// The record file keeps eight of the record's eleven members (and only six
// decimals in the extended build), which is enough to print the extremes
// but not the per-field constants, log h1 or log Pi.  So that a half
// computed in one run is reported by a later run as if both had been one,
// the driver writes beside the record file basename + suffix + ".aux":
//
//     q <q>
//     divisors <N> <d_0> ... <d_(N-1)>
//     res <x>
//     max <x>  min <x>  Kummer <x>  logh1 <x>  logPi <x>
//     divisorSums <x_0> ... <x_(N-1)>
//     maxL <x>  minL <x>  maxLprime <x>  minLprime <x>
//
// one item per line, the numbers as hexadecimal floating text (every bit of
// the build's Real, so nothing is rounded).  q and the divisor list tie the
// file to the run that wrote it: a later run with another prime or another
// "divfile.res" under the same base name would otherwise report sums that
// belong to other fields.
#include "s/record.h"

#include "mmap/mmap.h"
#include "type/type.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The members in file order; divisorSums is the one array.
struct Member {
    const char* name;
    Real ResultRecord::*value;  // nullptr for divisorSums
};
constexpr Member members[] = {
    {"res", &ResultRecord::res},
    {"max", &ResultRecord::max},
    {"min", &ResultRecord::min},
    {"Kummer", &ResultRecord::Kummer},
    {"logh1", &ResultRecord::logh1},
    {"logPi", &ResultRecord::logPi},
    {"divisorSums", nullptr},
    {"maxL", &ResultRecord::maxL},
    {"minL", &ResultRecord::minL},
    {"maxLprime", &ResultRecord::maxLprime},
    {"minLprime", &ResultRecord::minLprime},
};

// The fields that the record file also keeps, in its order, for the line
// that tells what was read.
constexpr Real ResultRecord::*recordFileOrder[] = {
    &ResultRecord::res,  &ResultRecord::max,  &ResultRecord::min,       &ResultRecord::Kummer,
    &ResultRecord::maxL, &ResultRecord::minL, &ResultRecord::maxLprime, &ResultRecord::minLprime,
};

// basename + suffix + ".aux", or nullptr after mallocFilename's message.
char* auxName(const char* basename, const char* suffix)
{
    const std::string s = std::string(suffix ? suffix : "") + ".aux";
    return mallocFilename(basename, s.c_str());
}

// Whitespace-separated tokens of a file, read front to back.
class Tokens {
public:
    explicit Tokens(std::FILE* f)
    {
        int c;
        std::string cur;
        while ((c = std::fgetc(f)) != EOF) {
            if (c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\v' || c == '\f') {
                if (!cur.empty()) items_.push_back(std::move(cur));
                cur.clear();
            } else {
                cur.push_back(static_cast<char>(c));
            }
        }
        if (!cur.empty()) items_.push_back(std::move(cur));
    }
    bool done() const { return pos_ == items_.size(); }
    // The next token, or "" at the end.
    const std::string& next() { return pos_ < items_.size() ? items_[pos_++] : empty_; }

private:
    std::vector<std::string> items_;
    std::size_t pos_ = 0;
    std::string empty_;
};

bool parseInt(const std::string& t, int64_t* out)
{
    if (t.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(t.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    *out = v;
    return true;
}

bool parseNumber(const std::string& t, Real* out)
{
    if (t.empty()) return false;
    char* end = nullptr;
    *out = prof::parseReal(t.c_str(), &end);
    return end != t.c_str() && *end == '\0';
}

// Why a companion file could not be used; empty when it could.
struct AuxRead {
    ResultRecord record;
    std::string problem;
};

AuxRead parseAux(Tokens& tok, int64_t q, uint64_t N, const int64_t* divisors)
{
    AuxRead r;
    auto bad = [&](const std::string& what) {
        r.problem = what;
        return r;
    };
    int64_t fileQ = 0, fileN = 0;
    if (tok.next() != "q" || !parseInt(tok.next(), &fileQ)) return bad("no prime q at its start");
    if (tok.next() != "divisors" || !parseInt(tok.next(), &fileN) || fileN < 0)
        return bad("no divisor count after q");
    std::vector<int64_t> fileDivisors(static_cast<std::size_t>(fileN));
    for (int64_t& d : fileDivisors)
        if (!parseInt(tok.next(), &d)) return bad("a divisor list that cannot be read");
    if (fileQ != q)
        return bad("belongs to q = " + std::to_string(fileQ) + ", not to q = " + std::to_string(q));
    if (static_cast<uint64_t>(fileN) != N ||
        !std::equal(fileDivisors.begin(), fileDivisors.end(), divisors))
        return bad("belongs to another divisor list than the one of \"divfile.res\"");

    ResultRecord& rec = r.record;
    for (const Member& m : members) {
        if (tok.next() != m.name) return bad(std::string("no '") + m.name + "' where it should be");
        if (m.value) {
            if (!parseNumber(tok.next(), &(rec.*m.value)))
                return bad(std::string("a value of '") + m.name + "' that cannot be read");
        } else {
            rec.divisorSums.resize(N);
            for (Real& x : rec.divisorSums)
                if (!parseNumber(tok.next(), &x)) return bad("a divisor sum that cannot be read");
        }
    }
    if (!tok.done()) return bad("more than one record");
    return r;
}

}  // namespace

void writeResultAux(const char* basename, const char* suffix, int64_t q, uint64_t N,
                    const int64_t* divisors, const ResultRecord& record)
{
    const char* who = "writeResultAux()";
    char* name = auxName(basename, suffix);
    if (!name) {
        std::fprintf(stderr, "%s: can't form the name of the companion of %s%s. Giving up\n", who,
                     basename ? basename : "", suffix ? suffix : "");
        std::exit(1);
    }
    std::FILE* f = std::fopen(name, "w");
    if (!f) {
        std::fprintf(stderr, "%s: can't open %s: %s\n", who, name, std::strerror(errno));
        std::exit(1);
    }
    // A companion that does not hold the whole record would be read as one
    // by a later run; every failure to write it ends the run.
    errno = 0;
    bool ok = std::fprintf(f, "q %" PRId64 "\ndivisors %" PRIu64, q, N) >= 0;
    for (uint64_t i = 0; ok && i < N; ++i) ok = std::fprintf(f, " %" PRId64, divisors[i]) >= 0;
    ok = ok && std::fputc('\n', f) != EOF;
    for (const Member& m : members) {
        ok = ok && std::fputs(m.name, f) >= 0;
        if (m.value) {
            ok = ok && std::fprintf(f, " %s", realText(prof::exactFormat, record.*m.value)) >= 0;
        } else {
            // A record without its N sums is written as it is: a reader
            // then finds the sums short and does not take the file.
            for (std::size_t i = 0; ok && i < record.divisorSums.size(); ++i)
                ok = std::fprintf(f, " %s", realText(prof::exactFormat, record.divisorSums[i])) >= 0;
        }
        ok = ok && std::fputc('\n', f) != EOF;
    }
    if (const int error = finishWrite(f, ok)) {
        std::fprintf(stderr, "%s: can't write %s: %s\n", who, name, std::strerror(error));
        std::exit(1);
    }
    std::free(name);
}

ResultRecord readHalfRecord(const char* basename, const char* suffix, int64_t q, uint64_t N,
                            const int64_t* divisors)
{
    const char* who = "readHalfRecord()";
    char* name = auxName(basename, suffix);
    const std::string shown = name ? name : std::string(basename ? basename : "") + (suffix ? suffix : "") + ".aux";
    std::string problem;
    std::FILE* f = name ? std::fopen(name, "r") : nullptr;
    if (!f) {
        problem = std::string("can't open it: ") + std::strerror(name ? errno : ENAMETOOLONG);
    } else {
        Tokens tok(f);
        std::fclose(f);
        AuxRead r = parseAux(tok, q, N, divisors);
        if (r.problem.empty()) {
            // The text buffer holds one number at a time: write each before
            // the next.
            std::printf("%s: read ", who);
            for (std::size_t i = 0; i < std::size(recordFileOrder); ++i)
                std::printf(i + 1 < std::size(recordFileOrder) ? "%s, " : "%s",
                            realText(prof::recordFormat, r.record.*recordFileOrder[i]));
            std::printf(" from %s\n", shown.c_str());
            std::free(name);
            return r.record;
        }
        problem = r.problem;
    }
    std::free(name);
    std::fprintf(stderr,
                 "%s: %s: %s; the half is read from its record file, without log h1, log Pi "
                 "and the per-divisor sums\n",
                 who, shown.c_str(), problem.c_str());
    return readResult(basename, suffix);
}
