// The record file of one half: eight numbers, one per line, that let a
// later run report a half without computing it again.  Both programs read
// and write the same file, so the text is read as whitespace-separated
// numbers: the quad build's sign, 28 decimals and trailing blanks and the
// extended build's six decimals are both accepted by either.
#include "records/record.h"

#include "records/recordformats.h"

#include "storage/mmap.h"
#include "type/type.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace {

// Opens basename + suffix; a failure says "<who>: <verb> open <name>: <why>"
// (with the joiner's message before it when the name is too long).
Status openRecordFile(const char* who, const char* verb, const char* basename, const char* suffix, const char* mode,
                      std::string* name, std::FILE** f)
{
    const char* base = basename ? basename : "";
    const char* tail = suffix ? suffix : "";
    if (Status named = joinFilename(base, tail, name); !named)
        return joined(named, failure("%s: %s open %s%s: %s\n", who, verb, base, tail, std::strerror(ENAMETOOLONG)));
    *f = std::fopen(name->c_str(), mode);
    if (!*f) return failure("%s: %s open %s: %s\n", who, verb, name->c_str(), std::strerror(errno));
    return {};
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

void printRecordRead(const ResultRecord& record, const char* file)
{
    // The text buffer holds one number at a time: write each before the next.
    std::printf("readResult(): read ");
    const char* separator = "";
    for (const RecordMember& m : recordMembers) {
        if (!m.inRecordFile) continue;
        std::printf("%s%s", separator, formatText(recordFormat, record.*m.value).c_str());
        separator = ", ";
    }
    std::printf(" from %s\n", file);
}

bool recordIsFinite(const ResultRecord& r)
{
    // x - x is 0 for every finite x and NaN for NaN and the infinities.
    bool ok = true;
    for (const RecordMember& m : recordMembers)
        if (m.value) ok = ok && r.*m.value - r.*m.value == 0;
    for (Real x : r.divisorSums) ok = ok && x - x == 0;
    return ok;
}

Status writeResult(const char* basename, const char* suffix, const ResultRecord& record)
{
    const char* who = "writeResult()";
    if (!recordIsFinite(record))
        return failure("%s: the record of %s%s holds a value that is not a finite number; it is not written. "
                       "Giving up\n",
                       who, basename ? basename : "", suffix ? suffix : "");
    std::string name;
    std::FILE* f = nullptr;
    if (Status s = openRecordFile(who, "san't", basename, suffix, "w", &name, &f); !s) return s;
    // Every failure of the writes, the flush or the close means a record
    // file that does not hold the eight values: a later run would read
    // zeros or a truncated number as the half's result.
    errno = 0;
    bool ok = true;
    for (const RecordMember& m : recordMembers)
        if (m.inRecordFile) ok = ok && std::fprintf(f, "%s\n", formatText(recordFormat, record.*m.value).c_str()) >= 0;
    if (const int error = finishWrite(f, ok))
        return failure("%s: can't write %s: %s\n", who, name.c_str(), std::strerror(error));
    return {};
}

Status readResult(const char* basename, const char* suffix, ResultRecord* record)
{
    const char* who = "readResult()";
    *record = ResultRecord{};
    std::string name;
    std::FILE* f = nullptr;
    if (Status s = openRecordFile(who, "can't", basename, suffix, "r", &name, &f); !s) return s;
    Status read;
    std::string why;
    for (const RecordMember& m : recordMembers) {
        if (!m.inRecordFile) continue;
        if (!readValue(f, &(record->*m.value), &why)) {
            read = failure("%s: unable to read '%s' from %s: %s. Giving up\n", who, m.name, name.c_str(), why.c_str());
            break;
        }
    }
    char extra[2];
    if (read && std::fscanf(f, "%1s", extra) == 1)
        read = failure("%s: %s holds more than eight values. Giving up\n", who, name.c_str());
    std::fclose(f);
    if (!read) return read;
    printRecordRead(*record, name.c_str());
    return {};
}
