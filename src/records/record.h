// The result record of one half of the computation and its record file.
#pragma once

#include "precision/profile.h"
#include "type/status.h"

#include <cstdint>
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
};

// Every number of a record, in the order of the companion file, with the
// name its files and messages use.  The record file keeps the eight marked
// inRecordFile, in this order too.
struct RecordMember {
    const char* name;
    Real ResultRecord::*value;  // nullptr for divisorSums, the one array
    bool inRecordFile;
};
inline constexpr RecordMember recordMembers[] = {
    {"res", &ResultRecord::res, true},
    {"max", &ResultRecord::max, true},
    {"min", &ResultRecord::min, true},
    {"Kummer", &ResultRecord::Kummer, true},
    {"logh1", &ResultRecord::logh1, false},
    {"logPi", &ResultRecord::logPi, false},
    {"divisorSums", nullptr, false},
    {"maxL", &ResultRecord::maxL, true},
    {"minL", &ResultRecord::minL, true},
    {"maxLprime", &ResultRecord::maxLprime, true},
    {"minLprime", &ResultRecord::minLprime, true},
};

// Prints the line that tells what was read for a half:
// "readResult(): read <the eight values of the record file> from <file>".
void printRecordRead(const ResultRecord& record, const char* file);

// Every Real member of the record, divisorSums included, is a finite
// number.  A NaN or an infinity (from a damaged array file, say) would
// print as a result, so none is written or reported.
bool recordIsFinite(const ResultRecord& record);

// Eight text lines: res, max, min, Kummer, maxL, minL, maxLprime, minLprime.
// A failure when the file cannot be written, or, before the file is
// opened, when the record is not finite.
Status writeResult(const char* basename, const char* suffix, const ResultRecord& record);
// Reads the eight values back into *record; logh1, logPi, divisorSums and
// the indexes stay empty.  A failure when the file cannot be opened or
// does not hold exactly eight numbers (empty, short, text that is no
// number, a directory): a record read as zeros would give wrong constants.
Status readResult(const char* basename, const char* suffix, ResultRecord* record);

// The complete record beside the record file.  The record file keeps eight
// of the members, and only six decimals in runsteps-ext; so that a half
// computed in one run is reported whole by a later run, every member is
// also written exactly, with q, the build, the half and the divisor list it
// belongs to, to basename + suffix + ".aux".
Status writeResultAux(const char* basename, const char* suffix, int64_t q, uint64_t N, const int64_t* divisors,
                      const ResultRecord& record);
// The record of a half that is not computed in this run, from its ".aux"
// file, with the line "readResult(): read ... from <that file>".  When the
// companion is missing, from the record file (readResult) after a warning
// that it cannot be checked against q; its divisorSums is then empty.  A
// companion of another prime, build, half or divisor list, or one that
// cannot be read whole, is a failure.
Status readHalfRecord(const char* basename, const char* suffix, int64_t q, uint64_t N, const int64_t* divisors,
                      ResultRecord* record);
