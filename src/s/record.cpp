// The record file of one half: eight numbers, one per line, that let a
// later run report a half without computing it again.  Both programs read
// and write the same file, so the text is read as whitespace-separated
// numbers: the quad build's sign, 28 decimals and trailing blanks and the
// extended build's six decimals are both accepted by either.
#include "s/record.h"

#include "mmap/mmap.h"
#include "type/type.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The members the file keeps, in file order, with the names its messages
// use.
struct Field {
    const char* name;
    Real ResultRecord::*member;
};
constexpr Field fields[] = {
    {"res", &ResultRecord::res},
    {"max", &ResultRecord::max},
    {"min", &ResultRecord::min},
    {"Kummer", &ResultRecord::Kummer},
    {"maxL", &ResultRecord::maxL},
    {"minL", &ResultRecord::minL},
    {"maxLprime", &ResultRecord::maxLprime},
    {"minLprime", &ResultRecord::minLprime},
};

// The name to show when mallocFilename could not form one, with the
// reason set in errno: both parts absent, a name over its 255 characters,
// or (errno already says so) no memory.
std::string unformedName(const char* basename, const char* suffix)
{
    const std::string name = std::string(basename ? basename : "") + (suffix ? suffix : "");
    if (!basename && !suffix)
        errno = EINVAL;
    else if (name.size() > 255)
        errno = ENAMETOOLONG;
    return name;
}

// One value of the file: a whitespace-delimited token (at most 1 KiB) that
// converts whole to a number.  false with why set when there is none.
bool readValue(std::FILE* f, Real* out, std::string* why)
{
    char token[1024];
    errno = 0;
    if (std::fscanf(f, "%1023s", token) != 1) {
        *why = std::ferror(f) && errno ? std::strerror(errno) : "the file ends before it";
        return false;
    }
    char* end = nullptr;
    *out = prof::parseReal(token, &end);
    if (end == token || *end != '\0') {
        *why = std::string("\"") + token + "\" is not a number";
        return false;
    }
    return true;
}

}  // namespace

bool recordIsFinite(const ResultRecord& r)
{
    // x - x is 0 for every finite x and NaN for NaN and the infinities.
    bool ok = true;
    for (Real x : {r.res, r.max, r.min, r.Kummer, r.logh1, r.logPi, r.maxL, r.minL, r.maxLprime, r.minLprime})
        ok = ok && x - x == 0;
    for (Real x : r.divisorSums) ok = ok && x - x == 0;
    return ok;
}

void writeResult(const char* basename, const char* suffix, const ResultRecord& record)
{
    const char* who = "writeResult()";
    if (!recordIsFinite(record)) {
        std::fprintf(stderr, "%s: the record of %s%s holds a value that is not a finite number; it is not written. Giving up\n",
                     who, basename ? basename : "", suffix ? suffix : "");
        std::exit(1);
    }
    char* name = mallocFilename(basename, suffix);
    std::FILE* f = name ? std::fopen(name, "w") : nullptr;
    if (!f) {
        const std::string shown = name ? std::string(name) : unformedName(basename, suffix);
        std::fprintf(stderr, "%s: san't open %s: %s\n", who, shown.c_str(), std::strerror(errno));
        std::exit(1);
    }
    // Every failure of the writes, the flush or the close means a record
    // file that does not hold the eight values: a later run would read
    // zeros or a truncated number as the half's result.
    errno = 0;
    bool ok = true;
    for (const Field& field : fields)
        ok = ok && std::fprintf(f, "%s\n", formatText(prof::recordFormat, record.*field.member).c_str()) >= 0;
    if (const int error = finishWrite(f, ok)) {
        std::fprintf(stderr, "%s: can't write %s: %s\n", who, name, std::strerror(error));
        std::exit(1);
    }
    std::free(name);
}

ResultRecord readResult(const char* basename, const char* suffix)
{
    const char* who = "readResult()";
    // The record lives in the caller's storage; with divisorSums empty its
    // construction allocates nothing and so cannot fail.
    ResultRecord record;
    char* name = mallocFilename(basename, suffix);
    std::FILE* f = name ? std::fopen(name, "r") : nullptr;
    if (!f) {
        const std::string shown = name ? std::string(name) : unformedName(basename, suffix);
        std::fprintf(stderr, "%s: can't open %s: %s\n", who, shown.c_str(), std::strerror(errno));
        std::exit(1);
    }
    std::string why;
    for (const Field& field : fields) {
        if (!readValue(f, &(record.*field.member), &why)) {
            std::fprintf(stderr, "%s: unable to read '%s' from %s: %s. Giving up\n", who, field.name, name,
                         why.c_str());
            std::exit(1);
        }
    }
    char extra[2];
    if (std::fscanf(f, "%1s", extra) == 1) {
        std::fprintf(stderr, "%s: %s holds more than eight values. Giving up\n", who, name);
        std::exit(1);
    }
    std::fclose(f);

    std::printf("%s: read ", who);
    for (std::size_t i = 0; i < std::size(fields); ++i)
        std::printf(i + 1 < std::size(fields) ? "%s, " : "%s",
                    formatText(prof::recordFormat, record.*fields[i].member).c_str());
    std::printf(" from %s\n", name);
    std::free(name);
    return record;
}
