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

// basename + suffix, or the failure "<who>: <verb> open <name>: <why>"
// (with the joiner's message before it) when the name is too long.
Status formRecordName(const char* who, const char* verb, const char* basename, const char* suffix,
                      std::string* name)
{
    const char* base = basename ? basename : "";
    const char* tail = suffix ? suffix : "";
    if (Status named = joinFilename(base, tail, name); !named)
        return joined(named, failure("%s: %s open %s%s: %s\n", who, verb, base, tail, std::strerror(ENAMETOOLONG)));
    return {};
}

// One value of the file: a whitespace-delimited token (at most 1 KiB) that
// converts whole to a number, or "none" for an extreme of a half without
// characters (then *none is set and *out is 0).  false with why set when
// there is none.
bool readValue(std::FILE* f, bool extreme, Real* out, bool* none, std::string* why)
{
    char token[1024];
    errno = 0;
    if (std::fscanf(f, "%1023s", token) != 1) {
        *why = std::ferror(f) && errno ? std::strerror(errno) : "the file ends before it";
        return false;
    }
    *none = extreme && std::strcmp(token, "none") == 0;
    if (*none) {
        *out = 0;
        return true;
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

std::string recordText(const RealFormat& format, const ResultRecord& record, const RecordMember& member)
{
    if (member.extreme && record.noCharacters) return "none";
    return formatText(format, record.*member.value);
}

Status writeRecordFile(const char* who, const std::string& name, const ResultRecord& record)
{
    std::FILE* f = createNoLink(name.c_str());
    if (!f) return failure("%s: can't open %s: %s\n", who, name.c_str(), std::strerror(errno));
    // Every failure of the writes, the flush or the close means a record
    // file that does not hold the eight values: a later run would read
    // zeros or a truncated number as the half's result.
    errno = 0;
    bool ok = true;
    for (const RecordMember& m : recordMembers)
        if (m.inRecordFile) ok = ok && std::fprintf(f, "%s\n", recordText(recordFormat, record, m).c_str()) >= 0;
    if (const int error = finishWrite(f, ok)) {
        std::remove(name.c_str());
        return failure("%s: can't write %s: %s\n", who, name.c_str(), std::strerror(error));
    }
    return {};
}

Status replaceFile(const char* who, const std::string& temporary, const std::string& name)
{
    if (std::rename(temporary.c_str(), name.c_str()) == 0) return {};
    const Status failed =
        failure("%s: can't rename %s to %s: %s\n", who, temporary.c_str(), name.c_str(), std::strerror(errno));
    std::remove(temporary.c_str());
    return failed;
}

void printRecordRead(const ResultRecord& record, const char* file)
{
    // The text buffer holds one number at a time: write each before the next.
    std::printf("readResult(): read ");
    const char* separator = "";
    for (const RecordMember& m : recordMembers) {
        if (!m.inRecordFile) continue;
        std::printf("%s%s", separator, recordText(recordFormat, record, m).c_str());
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
    std::string name, temporary;
    if (Status s = formRecordName(who, "can't", basename, suffix, &name); !s) return s;
    if (Status s = formRecordName(who, "can't", name.c_str(), ".tmp", &temporary); !s) return s;
    if (Status s = writeRecordFile(who, temporary, record); !s) return s;
    return replaceFile(who, temporary, name);
}

Status readResult(const char* basename, const char* suffix, ResultRecord* record)
{
    const char* who = "readResult()";
    *record = ResultRecord{};
    std::string name;
    if (Status s = formRecordName(who, "can't", basename, suffix, &name); !s) return s;
    std::FILE* f = std::fopen(name.c_str(), "r");
    if (!f) return failure("%s: can't open %s: %s\n", who, name.c_str(), std::strerror(errno));
    Status read;
    std::string why;
    int none = 0, extremes = 0;
    for (const RecordMember& m : recordMembers) {
        if (!m.inRecordFile) continue;
        bool isNone = false;
        if (!readValue(f, m.extreme, &(record->*m.value), &isNone, &why)) {
            read = failure("%s: unable to read '%s' from %s: %s. Giving up\n", who, m.name, name.c_str(), why.c_str());
            break;
        }
        none += isNone;
        extremes += m.extreme;
    }
    // The extremes of a half are over all of its characters or over none:
    // some "none" beside numbers is no record this program wrote.
    if (read && none != 0 && none != extremes)
        read = failure("%s: %s holds \"none\" for some extremes and numbers for others. Giving up\n", who,
                       name.c_str());
    record->noCharacters = none != 0;
    record->fromRecordFile = true;
    char extra[2];
    if (read && std::fscanf(f, "%1s", extra) == 1)
        read = failure("%s: %s holds more than eight values. Giving up\n", who, name.c_str());
    std::fclose(f);
    if (!read) return read;
    printRecordRead(*record, name.c_str());
    return {};
}
