// The result record of one half of the computation and its record file.
#pragma once

#include "precision/profile.h"
#include "type/type.h"
#include "type/status.h"

#include <cstdint>
#include <string>
#include <vector>

struct ResultRecord {
    Real res = 0;     // the half's result
    Real max = 0;     // largest |L'/L(1,chi)| over the half's characters
    Real min = 0;     // smallest |L'/L(1,chi)|
    Real Kummer = 0;  // Kummer ratio r (odd half), 0 (even half)
    Real logh1 = 0;   // log h1 (odd half), 0 (even half)
    Real logPi = 0;   // log of the product of |L(1,chi)| over the half
    std::vector<Real> divisorSums;  // one per divisor, in divisor-list order
    Real maxL = 0;       // largest |L(1,chi)|
    Real minL = 0;       // smallest |L(1,chi)|
    Real maxLprime = 0;  // largest |L'(1,chi)|
    Real minLprime = 0;  // smallest |L'(1,chi)|
    // Character index k of each extreme, chi_k(g) = exp(2 pi i k / (q-1)):
    // of min, max, minL, maxL, minLprime, maxLprime, in that order.  Not
    // kept by the eight-line record file.
    long kmin = 0, kmax = 0, kminL = 0, kmaxL = 0, kminLprime = 0, kmaxLprime = 0;
    // The half has no character chi != chi_0 (the even half of q = 3): its
    // six extremes are taken over nothing, are held as 0 and are written,
    // printed and stored as "none".
    bool noCharacters = false;
    // Read back from the record file alone, without its companion: the
    // values carry only the decimals that file keeps, and nothing ties
    // them to this prime, g or precision.
    bool fromRecordFile = false;
};

// The run a record belongs to, which its companion names: a companion of
// another prime, primitive root, precision or divisor list is refused.
struct RecordOwner {
    int64_t q;
    int64_t g;
    int precision;
    uint64_t N;
    const int64_t* divisors;
};

// Every number of a record, in the order of the companion file, with the
// name its files and messages use.  The record file keeps the eight marked
// inRecordFile, in this order too.
struct RecordMember {
    const char* name;
    Real ResultRecord::*value;  // nullptr for divisorSums, the one array
    bool inRecordFile;
    bool extreme;  // a smallest or largest value over the half's characters
};
inline constexpr RecordMember recordMembers[] = {
    {"res", &ResultRecord::res, true, false},
    {"max", &ResultRecord::max, true, true},
    {"min", &ResultRecord::min, true, true},
    {"Kummer", &ResultRecord::Kummer, true, false},
    {"logh1", &ResultRecord::logh1, false, false},
    {"logPi", &ResultRecord::logPi, false, false},
    {"divisorSums", nullptr, false, false},
    {"maxL", &ResultRecord::maxL, true, true},
    {"minL", &ResultRecord::minL, true, true},
    {"maxLprime", &ResultRecord::maxLprime, true, true},
    {"minLprime", &ResultRecord::minLprime, true, true},
};

// Prints the line that tells what was read for a half:
// "readResult(): read <the eight values of the record file> from <file>".
void printRecordRead(const ResultRecord& record, const char* file);

// Every Real member of the record, divisorSums included, is a finite
// number.  A NaN or an infinity (from a damaged array file, say) would
// print as a result, so none is written or reported.
bool recordIsFinite(const ResultRecord& record);

// The text of a record's number in its files: "none" for an extreme of a
// half without characters, otherwise x in the given format.
std::string recordText(const RealFormat& format, const ResultRecord& record, const RecordMember& member);

// The two steps of a replacement, for both files of a record: the record
// file's eight lines written to exactly name (a failure removes it), and
// the rename of a temporary file over its final name (a failure removes
// the temporary).
Status writeRecordFile(const char* who, const std::string& name, const ResultRecord& record);
Status replaceFile(const char* who, const std::string& temporary, const std::string& name);

// The record file alone, written under basename + suffix + ".tmp" and
// renamed over basename + suffix: eight text lines, res, max, min, Kummer,
// maxL, minL, maxLprime, minLprime.  A failure when the file cannot be
// written (nothing is left under either name then), or, before anything
// is opened, when the record is not finite.
Status writeResult(const char* basename, const char* suffix, const ResultRecord& record);
// Reads the eight values back into *record, which is marked
// fromRecordFile; logh1, logPi, divisorSums and the indexes stay empty.  A
// failure when the file cannot be opened or does not hold exactly eight
// numbers (empty, short, text that is no number, nine numbers, a
// directory): a record read as zeros would give wrong constants.
Status readResult(const char* basename, const char* suffix, ResultRecord* record);

// The record of a half that this run computed, in both of its files: the
// record file, and beside it its companion basename + suffix + ".aux",
// which keeps every member exactly (the record file keeps eight, and only
// six decimals in runsteps-ext) with the owner it belongs to, so that a
// later run reports the half whole.  Both are written under temporary
// names (".tmp" after each) and then renamed, the companion first: a run
// killed at any point leaves either the earlier pair, or a new companion
// beside an earlier record file (the companion is what is read), or both
// new, and never a new record file without its companion.
Status writeHalfRecord(const char* basename, const char* suffix, const RecordOwner& owner,
                       const ResultRecord& record);
// The record of a half that is not computed in this run, from its ".aux"
// file, with the line "readResult(): read ... from <that file>".  When the
// companion is missing, from the record file (readResult) after a warning
// that it cannot be checked and carries only that file's decimals; the
// record is then marked fromRecordFile, and its divisorSums is empty.  A
// companion of another prime, build, half, primitive root, precision or
// divisor list, one written before companions named the primitive root and
// the precision, or one that cannot be read whole, is a failure.
Status readHalfRecord(const char* basename, const char* suffix, const RecordOwner& owner, ResultRecord* record);
