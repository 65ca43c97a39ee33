// The final report: constants of every intermediate field, the per-prime
// file, the negative-constants file, the headline report and the a-priori
// norms.
#pragma once

#include "precision/profile.h"
#include "records/record.h"
#include "type/status.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

// The constants of the subfield of the divisor d of q - 1.
struct FieldConstant {
    int64_t d;
    int64_t degree;      // (q-1)/d
    int64_t plusDegree;  // the degree of the field of gammaKplus_d
    Real ek, ekPlus, difference;  // gammaK_d, gammaKplus_d and gammaK_d - gammaKplus_d
};

// One numbered line of the headline report: the label, then (afterQ not
// nullptr) q and afterQ, then the value.
struct Headline {
    const char* label;
    const char* afterQ;
    Real value;
    bool needsExtras;  // uses log h1 or log Pi, which the record file does not keep
    bool none = false;  // an extreme over no character: printed "none", null in the results file
};

// A value of one quantity at one character, with that character's index
// (0: not known, as in a record read back from its record file).
struct CharacterValue {
    Real value;
    long k;
    bool none = false;  // the half has no character chi != chi_0: no value at all
};

// The smallest or the largest value of one quantity: over the odd, over
// the even characters and over all chi != chi_0, the half that fmin or
// fmax chose (they take the other operand when one is NaN).
struct Extreme {
    CharacterValue odd, even, all;
    bool allFromEven;
};

// The extremes of one quantity, |L'/L(1,chi)|, |L(1,chi)| or |L'(1,chi)|.
struct QuantityExtremes {
    const char* of;
    Extreme min, max;
};

// Everything the report shows, computed before any of it is written.
struct ReportValues {
    int64_t q = 0;
    // Both records carry their divisor sums, log h1 and log Pi (a record
    // read back from its record file alone does not).  When not whole,
    // lacking names the record(s) without them and fields is empty.
    bool whole = false;
    const char* lacking = nullptr;
    // The record(s) read from the record file alone (no companion): their
    // values carry only that file's decimals and are tied to no prime, so
    // they are printed under a warning, marked in the results file and
    // never added to "../negativeEK.txt".  nullptr when both had theirs.
    const char* unchecked = nullptr;
    std::vector<FieldConstant> fields;
    Real ek = 0, ekPlus = 0, difference = 0;  // lines [1] to [3]
    std::array<QuantityExtremes, 3> extremes{};
    std::array<Headline, 27> lines{};
};

ReportValues computeReport(int64_t q, int64_t n, uint64_t N, const int64_t* divisors, const ResultRecord& odd,
                           const ResultRecord& even);

// Prints the report, writes the per-prime file (when the records are
// whole) and appends to "../negativeEK.txt" when EK or EK+ is negative
// and both records came from their companions.  A
// file that could not be written fails the Status; the report is printed
// whole either way.
Status printResults(const ReportValues& report);

// The closed-form norms of the four sequences of q (p: the bits of the
// series of S), which the measured norms of a run are read against.
struct AprioriNorm {
    const char* label;  // as printed, "N1LGeven  = "
    Real value;
};
using AprioriNorms = std::array<AprioriNorm, 8>;
AprioriNorms aprioriNorms(int64_t q, int p);
void printApriori(const AprioriNorms& norms, FILE* stream);
