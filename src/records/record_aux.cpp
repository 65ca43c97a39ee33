// The companion of a record file: the whole record of one half, exactly.
//
// The record file keeps eight of the record's members (and only six
// decimals in the extended build), which is enough to print the extremes
// but not the per-field constants, log h1, log Pi or the characters of the
// extremes.  So that a half computed in one run is reported by a later run
// as if both had been one, the driver writes beside the record file
// basename + suffix + ".aux":
//
//     q <q>
//     build <quad|ext>
//     half <odd|even>
//     g <g>
//     precision <p>
//     divisors <N> <d_0> ... <d_(N-1)>
//     res <x>
//     max <x>  min <x>  Kummer <x>  logh1 <x>  logPi <x>
//     divisorSums <x_0> ... <x_(N-1)>
//     maxL <x>  minL <x>  maxLprime <x>  minLprime <x>
//     kmin <k>  kmax <k>  kminL <k>  kmaxL <k>  kminLprime <k>  kmaxLprime <k>
//
// one item per line, the numbers as hexadecimal floating text (every bit of
// the build's Real, so nothing is rounded), the six extremes of a half
// without characters as "none".  q, the build, the half, g, the precision
// and the divisor list tie the file to the run that wrote it: a companion
// of another prime, of the other build (whose values have other bits), of
// the other half, of another primitive root (whose characters are indexed
// otherwise: the extremes' k would belong to other characters) or of
// another precision (the even half of runsteps-ext depends on it) would
// otherwise be reported as this run's.  Such a file is refused, never
// replaced silently by the record file.  So is a companion from before g
// and the precision were kept: nothing tells that it matches them, and
// computing the half again is the one way to know.
#include "records/record.h"

#include "records/recordformats.h"

#include "numtheory/checks.h"
#include "storage/mmap.h"
#include "type/type.h"

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The character indexes of the extremes, after the members.
struct Index {
    const char* name;
    long ResultRecord::*value;
};
constexpr Index indexes[] = {
    {"kmin", &ResultRecord::kmin},   {"kmax", &ResultRecord::kmax},
    {"kminL", &ResultRecord::kminL}, {"kmaxL", &ResultRecord::kmaxL},
    {"kminLprime", &ResultRecord::kminLprime}, {"kmaxLprime", &ResultRecord::kmaxLprime},
};


// The half a record suffix names ("-oddresult" is the odd half).
std::string halfName(const char* suffix)
{
    const std::string s = suffix ? suffix : "";
    if (s == "-oddresult") return "odd";
    if (s == "-evenresult") return "even";
    return s;
}

// basename + suffix + ".aux"; a failure names the companion that could
// not be named.
Status formAuxName(const char* who, const char* basename, const char* suffix, std::string* name)
{
    const std::string tail = std::string(suffix ? suffix : "") + ".aux";
    if (Status s = joinFilename(basename ? basename : "", tail.c_str(), name); !s)
        return joined(s, failure("%s: can't form the name of the companion of %s%s. Giving up\n", who,
                                  basename ? basename : "", suffix ? suffix : ""));
    return {};
}

// Whitespace-separated tokens of a file, read front to back one at a time
// (a damaged companion may be any size; only one token is held).  A token
// longer than any the writer makes is cut, and then reads as no number.
class Tokens {
public:
    explicit Tokens(std::FILE* f) : f_(f) {}
    // The next token, or "" at the end of the file.
    const std::string& next()
    {
        cur_.clear();
        int c;
        while ((c = std::fgetc(f_)) != EOF && std::isspace(c)) {
        }
        while (c != EOF && !std::isspace(c)) {
            if (cur_.size() < 200) cur_.push_back(static_cast<char>(c));
            c = std::fgetc(f_);
        }
        if (c == EOF && std::ferror(f_) && !error_) error_ = errno;
        return cur_;
    }
    bool done() { return next().empty(); }
    // A read error (a directory, an I/O error) rather than the end.
    bool failed() const { return error_ != 0; }
    int error() const { return error_; }

private:
    std::FILE* f_;
    int error_ = 0;
    std::string cur_;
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

AuxRead parseAux(Tokens& tok, const RecordOwner& owner, const char* suffix)
{
    const int64_t q = owner.q;
    const uint64_t N = owner.N;
    const int64_t* divisors = owner.divisors;
    AuxRead r;
    auto bad = [&](const std::string& what) {
        r.problem = tok.failed() ? std::string("cannot be read: ") + std::strerror(tok.error()) : what;
        return r;
    };
    int64_t fileQ = 0, fileN = 0;
    if (tok.next() != "q" || !parseInt(tok.next(), &fileQ)) return bad("no prime q at its start");
    if (fileQ != q)
        return bad("belongs to q = " + std::to_string(fileQ) + ", not to q = " + std::to_string(q));
    std::string build;
    if (tok.next() != "build" || (build = tok.next()).empty()) return bad("no build after q");
    if (build != prof::buildName) return bad("was written by runsteps-" + build + ", not by runsteps-" + prof::buildName);
    std::string half;
    if (tok.next() != "half" || (half = tok.next()).empty()) return bad("no half after the build");
    if (half != halfName(suffix)) return bad("belongs to the " + half + " half, not to the " + halfName(suffix) + " half");
    int64_t fileG = 0, filePrecision = 0;
    std::string item = tok.next();
    if (item == "divisors")
        return bad("was written by an older version, which kept neither g nor the precision: it cannot be checked "
                   "against g = " + std::to_string(owner.g) + " and precision " + std::to_string(owner.precision) +
                   "; compute the half again");
    if (item != "g" || !parseInt(tok.next(), &fileG)) return bad("no g after the half");
    if (fileG != owner.g)
        return bad("belongs to g = " + std::to_string(fileG) + ", not to g = " + std::to_string(owner.g));
    if (tok.next() != "precision" || !parseInt(tok.next(), &filePrecision)) return bad("no precision after g");
    if (filePrecision != owner.precision)
        return bad("belongs to precision " + std::to_string(filePrecision) + ", not to precision " +
                   std::to_string(owner.precision));
    if (tok.next() != "divisors" || !parseInt(tok.next(), &fileN) || fileN < 0)
        return bad("no divisor count after the half");
    // The count is checked before anything is allocated for it: q - 1 has
    // only so many divisors, and the run's list has N of them.
    const uint64_t most = countDivisors(static_cast<uint64_t>(q - 1));
    if (static_cast<uint64_t>(fileN) > most)
        return bad("announces " + std::to_string(fileN) + " divisors, but q - 1 has only " + std::to_string(most));
    if (static_cast<uint64_t>(fileN) != N) return bad("belongs to another divisor list than the one of \"divfile.res\"");
    for (uint64_t i = 0; i < N; ++i) {
        int64_t d = 0;
        if (!parseInt(tok.next(), &d)) return bad("a divisor list that cannot be read");
        if (d != divisors[i]) return bad("belongs to another divisor list than the one of \"divfile.res\"");
    }

    ResultRecord& rec = r.record;
    int none = 0, extremes = 0;
    for (const RecordMember& m : recordMembers) {
        if (tok.next() != m.name) return bad(std::string("no '") + m.name + "' where it should be");
        if (m.value) {
            const std::string& value = tok.next();
            extremes += m.extreme;
            if (m.extreme && value == "none") {
                ++none;
                rec.*m.value = 0;
            } else if (!parseNumber(value, &(rec.*m.value))) {
                return bad(std::string("a value of '") + m.name + "' that cannot be read");
            }
        } else {
            rec.divisorSums.resize(N);
            for (Real& x : rec.divisorSums)
                if (!parseNumber(tok.next(), &x)) return bad("a divisor sum that cannot be read");
        }
    }
    if (none != 0 && none != extremes) return bad("\"none\" for some extremes and numbers for others");
    rec.noCharacters = none != 0;
    for (const Index& k : indexes) {
        int64_t v = 0;
        if (tok.next() != k.name || !parseInt(tok.next(), &v) || v < 0 || v >= q - 1)
            return bad(std::string("no character index '") + k.name + "' where it should be");
        rec.*k.value = static_cast<long>(v);
    }
    if (!tok.done()) return bad("more than one record");
    if (tok.failed()) return bad("");
    return r;
}

}  // namespace

namespace {

// The companion's text to exactly name (a failure removes it).
Status writeCompanionFile(const char* who, const std::string& name, const char* suffix, const RecordOwner& owner,
                          const ResultRecord& record)
{
    std::FILE* f = createNoLink(name.c_str());
    if (!f) return failure("%s: can't open %s: %s\n", who, name.c_str(), std::strerror(errno));
    // A companion that does not hold the whole record would be read as one
    // by a later run; every failure to write it ends the run.
    errno = 0;
    bool ok = std::fprintf(f, "q %" PRId64 "\nbuild %s\nhalf %s\ng %" PRId64 "\nprecision %d\ndivisors %" PRIu64,
                           owner.q, prof::buildName, halfName(suffix).c_str(), owner.g, owner.precision,
                           owner.N) >= 0;
    for (uint64_t i = 0; ok && i < owner.N; ++i) ok = std::fprintf(f, " %" PRId64, owner.divisors[i]) >= 0;
    ok = ok && std::fputc('\n', f) != EOF;
    for (const RecordMember& m : recordMembers) {
        ok = ok && std::fputs(m.name, f) >= 0;
        if (m.value) {
            ok = ok && std::fprintf(f, " %s", recordText(exactFormat, record, m).c_str()) >= 0;
        } else {
            // A record without its N sums is written as it is: a reader
            // then finds the sums short and does not take the file.
            for (std::size_t i = 0; ok && i < record.divisorSums.size(); ++i)
                ok = std::fprintf(f, " %s", formatText(exactFormat, record.divisorSums[i]).c_str()) >= 0;
        }
        ok = ok && std::fputc('\n', f) != EOF;
    }
    for (const Index& k : indexes) ok = ok && std::fprintf(f, "%s %ld\n", k.name, record.*k.value) >= 0;
    if (const int error = finishWrite(f, ok)) {
        std::remove(name.c_str());
        return failure("%s: can't write %s: %s\n", who, name.c_str(), std::strerror(error));
    }
    return {};
}

}  // namespace

Status writeHalfRecord(const char* basename, const char* suffix, const RecordOwner& owner,
                       const ResultRecord& record)
{
    const char* who = "writeResult()";
    if (!recordIsFinite(record))
        return failure("%s: the record of %s%s holds a value that is not a finite number; it is not written. "
                       "Giving up\n",
                       who, basename ? basename : "", suffix ? suffix : "");
    std::string name, temporary, companion, companionTemporary;
    const std::string base = basename ? basename : "", tail = suffix ? suffix : "";
    for (auto [out, end] : {std::pair{&name, tail}, std::pair{&temporary, tail + ".tmp"},
                            std::pair{&companion, tail + ".aux"}, std::pair{&companionTemporary, tail + ".aux.tmp"}})
        if (Status s = joinFilename(base.c_str(), end.c_str(), out); !s)
            return joined(s, failure("%s: can't name the files of %s%s. Giving up\n", who, base.c_str(), tail.c_str()));
    // Both whole under their temporary names before either is renamed;
    // then the companion first, so that no moment leaves this record file
    // beside no companion, or beside another run's.
    if (Status s = writeCompanionFile("writeResultAux()", companionTemporary, suffix, owner, record); !s) return s;
    if (Status s = writeRecordFile(who, temporary, record); !s) {
        std::remove(companionTemporary.c_str());
        return s;
    }
    if (Status s = replaceFile("writeResultAux()", companionTemporary, companion); !s) {
        std::remove(temporary.c_str());
        return s;
    }
    return replaceFile(who, temporary, name);
}

Status readHalfRecord(const char* basename, const char* suffix, const RecordOwner& owner, ResultRecord* record)
{
    const int64_t q = owner.q;
    const char* who = "readHalfRecord()";
    std::string shown;
    if (Status s = formAuxName(who, basename, suffix, &shown); !s) return s;
    std::FILE* f = std::fopen(shown.c_str(), "r");
    if (!f) {
        if (errno != ENOENT)
            return failure("%s: can't open %s: %s. Giving up\n", who, shown.c_str(), std::strerror(errno));
        // A record file without its companion (written by an older run)
        // holds no prime to check against: it is used, with a warning.
        std::fprintf(stderr,
                     "%s: WARNING: %s is missing: the record file %s%s cannot be checked against q = %" PRId64
                     ", g or the precision, carries only the decimals it keeps (six in runsteps-ext) and is read without log h1, "
                     "log Pi, the per-divisor sums and the characters of the extremes\n",
                     who, shown.c_str(), basename, suffix, q);
        return readResult(basename, suffix, record);
    }
    Tokens tok(f);
    AuxRead r = parseAux(tok, owner, suffix);
    std::fclose(f);
    if (!r.problem.empty()) return failure("%s: %s %s. Giving up\n", who, shown.c_str(), r.problem.c_str());
    // The same line as a record read from the record file, naming the
    // file actually read.
    printRecordRead(r.record, shown.c_str());
    *record = std::move(r.record);
    return {};
}
