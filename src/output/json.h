// The results file basename"-results.json": what the report of a run
// shows, as data for programs.
//
// The stages of a run note their results here as they print them (the
// report its numbered lines and the constants of every field, the norms
// phase its measures, apriori the closed-form norms); at the end the driver
// writes everything noted to the file.  Every number is kept as the text
// the report prints, with all its digits, so that no value passes through
// binary64 on its way to the reader.
#pragma once

#include "type/status.h"

#include "results/norms.h"
#include "output/report.h"
#include "precision/profile.h"
#include "records/record.h"

#include <array>
#include <cstdint>

namespace results {

// What the run is: q, g, the precision handed to the driver, the steps.
void noteRun(int64_t q, int64_t g, int precision, const char* steps);
// One numbered line of the report: its number, the text before the value
// (label, then q and afterQ when afterQ is not nullptr) and its value.
// A value that is not known (an extreme over no character) is null.
void noteLine(int number, const char* label, const char* afterQ, int64_t q, Real value, bool known = true);
// The constants printed for the divisor d of q - 1: gammaK_d (the subfield
// of degree (q-1)/d), gammaKplus_d (of the field of degree plusDegree) and
// their difference.
void noteField(int64_t d, int64_t degree, int64_t plusDegree, Real gammaK, Real gammaKplus, Real difference);
// The extremes of both halves with the characters where they occur.
void noteExtremes(const std::array<QuantityExtremes, 3>& extremes);
// The records read from their record files alone ("odd record", "even
// record", "odd and even records"; nullptr: none), whose values carry only
// that file's decimals: the results file lists their halves under
// "unchecked_records".
void noteUnchecked(const char* records);
// One closed-form norm, under its printed label ("N1LGeven  = ").
void noteApriori(const char* label, Real value);
// The measures of one sequence against its inverse-transformed copy.
void noteNorms(const char* sequence, const Norms& measure);

// Writes basename"-results.json" under a temporary name in the same
// directory and renames it over the final name, so that a reader never
// sees a partial file.  false (after a message on standard error) when it
// could not be written; nothing is left behind then.
Status write(const char* basename);

}  // namespace results
