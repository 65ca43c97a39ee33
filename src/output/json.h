// The results file basename"-results.json": what the report of a run
// shows, as data for programs.
//
// A run holds one ResultsFile and notes into it what the stages have
// shown (the run's arguments, the report's values, the closed-form norms,
// the measured norms); at the end the driver writes it.  Every number is
// kept as the text the report prints, with all its digits, so that no
// value passes through binary64 on its way to the reader.
#pragma once

#include "type/status.h"

#include "results/norms.h"
#include "output/report.h"
#include "precision/profile.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <span>

class ResultsFile {
public:
    using Json = nlohmann::ordered_json;

    // What the run is: q, g, the precision handed to the driver, the steps.
    void noteRun(int64_t q, int64_t g, int precision, const char* steps);
    // Where it ran: the thread count, where its arrays live ("files" or
    // "memory") and the host's name.
    void noteSetting(int threads, const char* arrays);
    // The report as standard output shows it: the constants of every field
    // (when the records are whole), the numbered lines and the extremes
    // with the characters where they occur, and under "unchecked_records"
    // the halves whose values came from their record files alone.
    void noteReport(const ReportValues& report);
    // The closed-form norms, each under its printed label ("N1LGeven  = "
    // gives "N1LGeven").
    void noteApriori(std::span<const AprioriNorm> norms);
    // The measures of one sequence against its inverse-transformed copy.
    void noteNorms(const char* sequence, const Norms& measure);

    // Writes basename"-results.json" under a temporary name in the same
    // directory and renames it over the final name, so that a reader never
    // sees a partial file.  A failure when it could not be written; nothing
    // is left behind then.
    Status write(const char* basename) const;

private:
    // Null members are what the run did not show.
    Json run_ = Json::object();
    Json lines_ = Json::array();
    Json values_ = nullptr;
    Json goals_ = nullptr;
    Json fields_ = nullptr;
    Json extremes_ = nullptr;
    Json apriori_ = Json::object();
    Json norms_ = nullptr;
    Json unchecked_ = Json::array();
};
