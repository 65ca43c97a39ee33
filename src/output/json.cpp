#include "output/json.h"

#include "output/texts.h"
#include "records/recordformats.h"
#include "type/type.h"
#include "version/version.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <iterator>
#include <tuple>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Json = ResultsFile::Json;

// The text of x in one of the profile's families, without the blanks that
// pad it to its field; null for a text the quad build leaves out.
Json trimText(const RealFormat& format, Real x)
{
    const std::string s = ::formatText(format, x);
    if (s.empty()) return nullptr;
    const std::size_t first = s.find_first_not_of(' ');
    const std::size_t last = s.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

Json formatReportValue(Real x) { return trimText(texts.report, x); }

// A character index as the record holds it.  k = 0 is chi_0, which is no
// extreme (the scans run over chi != chi_0): a record read back without
// its indexes holds 0, and so does the even half of q = 3, which has no
// character but chi_0.  Either way the index is not known: null.
Json formatIndex(long k) { return k == 0 ? Json(nullptr) : Json(k); }

Json describeValue(const CharacterValue& c)
{
    if (c.none) return Json{{"value", nullptr}, {"k", nullptr}};
    return Json{{"value", formatReportValue(c.value)}, {"k", formatIndex(c.k)}};
}

Json describeExtreme(const Extreme& e)
{
    Json all = describeValue(e.all);
    all["parity"] = e.allFromEven ? "even" : "odd";
    return Json{{"odd", describeValue(e.odd)}, {"even", describeValue(e.even)}, {"all", all}};
}

// A printed label without its padding and its "=": "N1LGeven  = " gives
// "N1LGeven".
std::string stripLabel(const char* label)
{
    std::string s = label;
    const std::size_t end = s.find_first_of(" =");
    return s.substr(0, end);
}

// The name of each numbered line's value in "values" and "error_goal",
// and the records it draws on.
enum Draws { odd = 1, even = 2, both = 3 };
struct LineName {
    const char* name;
    int draws;
};
constexpr LineName lineNames[] = {
    {"EK", both},                  {"EKplus", even},             {"EKdiff", odd},
    {"min_abs_LpL_even", even},    {"min_abs_LpL_odd", odd},     {"min_abs_LpL", both},
    {"max_abs_LpL_even", even},    {"max_abs_LpL_odd", odd},     {"max_abs_LpL", both},
    {"kummer_ratio", odd},         {"log_r", odd},               {"log_h1", odd},
    {"Pi", both},                  {"c_minus_1", both},          {"c_0", both},
    {"min_abs_L_even", even},      {"min_abs_L_odd", odd},       {"min_abs_L", both},
    {"max_abs_L_even", even},      {"max_abs_L_odd", odd},       {"max_abs_L", both},
    {"min_abs_Lprime_even", even}, {"min_abs_Lprime_odd", odd},  {"min_abs_Lprime", both},
    {"max_abs_Lprime_even", even}, {"max_abs_Lprime_odd", odd},  {"max_abs_Lprime", both},
};
static_assert(std::size(lineNames) == std::tuple_size_v<decltype(ReportValues::lines)>);

// Half a unit of the last decimal the record file keeps: what a value read
// from it alone may be off by (5e-7 for six decimals).
double recordHalfUnit()
{
    const std::string text = ::formatText(recordFormat, Real(0.5));
    const std::size_t point = text.find('.');
    std::size_t decimals = 0;
    if (point != std::string::npos)
        while (point + 1 + decimals < text.size() && text[point + 1 + decimals] >= '0' &&
               text[point + 1 + decimals] <= '9')
            ++decimals;
    return 0.5 * std::pow(10.0, -static_cast<double>(decimals));
}

// The goal that every result is measured to meet against certified
// values: 100 eps sqrt(n) max(1, |v|), eps the build's unit roundoff (half
// the distance from 1 to the next Real: 2^-64 in the extended build, 2^-113
// in binary128) and n = (q-1)/2 the characters of a half.  A value drawn from a record read
// without its companion carries the record file's rounding instead, one
// half unit of its last decimal per such record, where that is larger.
double errorGoal(int64_t q, Real value, int fromRecordFile)
{
    const double magnitude = std::fabs(static_cast<double>(value));
    const double unitRoundoff = static_cast<double>(prof::epsilon) / 2;
    const double goal = 100 * unitRoundoff * std::sqrt(static_cast<double>((q - 1) / 2)) *
                        (magnitude > 1 ? magnitude : 1);
    const double rounding = fromRecordFile * recordHalfUnit();
    return goal > rounding ? goal : rounding;
}

Status failWrite(const std::string& file, const char* what, int error)
{
    return failure("results::write(): unable to %s %s: %s\n", what, file.c_str(), std::strerror(error));
}

}  // namespace

void ResultsFile::noteRun(int64_t q, int64_t g, int precision, const char* steps)
{
    run_ = Json{{"q", q},
                       {"g", g},
                       {"program", texts.program},
                       {"build", prof::buildName},
                       {"real", texts.realName},
                       {"precision", precision},
                       {"version", programVersion()},
                       {"steps", steps}};
}

void ResultsFile::noteSetting(int threads, const char* arrays)
{
    char host[256] = "";
    if (gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
    run_["threads"] = threads;
    run_["arrays"] = arrays;
    run_["host"] = host;
}

void ResultsFile::noteReport(const ReportValues& v)
{
    fields_ = nullptr;
    if (!v.fields.empty()) fields_ = Json::array();
    for (const FieldConstant& f : v.fields)
        fields_.push_back(Json{{"d", f.d},
                               {"degree", f.degree},
                               {"gammaK", formatReportValue(f.ek)},
                               {"gammaKplus", formatReportValue(f.ekPlus)},
                               {"difference", formatReportValue(f.difference)},
                               {"gammaKplus_degree", f.plusDegree}});
    // The records read from their record files alone, without companions.
    const bool oddAlone = v.unchecked && std::strstr(v.unchecked, "odd");
    const bool evenAlone = v.unchecked && std::strstr(v.unchecked, "even");
    lines_ = Json::array();
    values_ = Json::object();
    goals_ = Json::object();
    for (std::size_t i = 0; i < v.lines.size(); ++i) {
        const Headline& h = v.lines[i];
        const LineName& named = lineNames[i];
        // A line the report leaves out is null under its name.
        values_[named.name] = nullptr;
        goals_[named.name] = nullptr;
        if (!v.whole && h.needsExtras) continue;
        std::string before = h.label;
        if (h.afterQ) before += std::to_string(v.q) + h.afterQ;
        const Json value = h.none ? Json(nullptr) : formatReportValue(h.value);
        lines_.push_back(Json{{"line", static_cast<int>(i + 1)}, {"label", before}, {"value", value}});
        values_[named.name] = value;
        const int alone = ((named.draws & odd) && oddAlone) + ((named.draws & even) && evenAlone);
        if (!value.is_null()) goals_[named.name] = errorGoal(v.q, h.value, alone);
    }
    // The halves whose values came from their record files alone, with
    // only that file's decimals.
    unchecked_ = Json::array();
    if (v.unchecked && std::strstr(v.unchecked, "odd")) unchecked_.push_back("odd");
    if (v.unchecked && std::strstr(v.unchecked, "even")) unchecked_.push_back("even");
    extremes_ = Json::array();
    for (const QuantityExtremes& q : v.extremes)
        extremes_.push_back(Json{{"of", q.of}, {"min", describeExtreme(q.min)}, {"max", describeExtreme(q.max)}});
}

void ResultsFile::noteApriori(std::span<const AprioriNorm> norms)
{
    for (const AprioriNorm& norm : norms) apriori_[stripLabel(norm.label)] = trimText(texts.norm, norm.value);
}

void ResultsFile::noteNorms(const char* sequence, const Norms& m)
{
    Json& norms = norms_;
    if (norms.is_null()) norms = Json::object();
    // The texts of the printed lines: norms in the norm family, inverse
    // precisions in the exponent form they are printed in.
    auto t = [](Real x) { return trimText(texts.norm, x); };
    auto p = [](Real x) { return trimText(texts.precision, x); };
    norms[sequence] = Json{{"NDIFF_2", t(m.NDIFF_2)}, {"NBASE_2", t(m.NBASE_2)}, {"invprec2", p(m.invprec2)},
                           {"NDIFF_1", t(m.NDIFF_1)}, {"NBASE_1", t(m.NBASE_1)}, {"invprec1", p(m.invprec1)},
                           {"NDIFF_0", t(m.NDIFF_0)}, {"NBASE_0", t(m.NBASE_0)}, {"invprec0", p(m.invprec0)}};
}

Status ResultsFile::write(const char* basename) const
{
    Json doc = run_;
    doc["report"] = lines_;
    doc["values"] = values_;
    doc["error_goal"] = goals_;
    doc["fields"] = fields_;
    doc["extremes"] = extremes_;
    doc["apriori_norms"] = apriori_;
    doc["norms"] = norms_;
    doc["unchecked_records"] = unchecked_;
    Json times = Json::array();
    for (const StageTime& t : listStageTimes()) {
        // A few titles end in their own line end, which the printed text
        // keeps and the name of the stage does not.
        const std::size_t end = t.title.find_last_not_of(" \n");
        times.push_back(Json{{"stage", t.title.substr(0, end == std::string::npos ? 0 : end + 1)},
                             {"seconds", t.seconds}});
    }
    doc["stage_times"] = times;
    doc["processor_seconds"] = static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
    // The command line's texts are checked to be UTF-8 before the run;
    // should any other text not be, its bytes are replaced (U+FFFD) rather
    // than thrown over at the end of a run whose report is printed.
    std::string body;
    try {
        body = doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    } catch (const std::exception& e) {
        return failure("results::write(): unable to form %s-results.json: %s\n", basename, e.what());
    }

    const std::string file = std::string(basename) + "-results.json";
    std::string temp = file + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) return failWrite(file, "create a temporary file for", errno);
    // mkstemp makes the file private; the results file is as readable as
    // any other file the run writes.
    const mode_t mask = umask(0);
    umask(mask);
    bool ok = fchmod(fd, 0666 & ~mask) == 0;
    int error = errno;
    for (std::size_t done = 0; ok && done < body.size();) {
        const ssize_t w = ::write(fd, body.data() + done, body.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            ok = false;
            error = errno;
        } else {
            done += static_cast<std::size_t>(w);
        }
    }
    // On the disk before the rename: a crash, of the program or of the
    // machine, then leaves either the old file or the whole new one, on any
    // file system.  fdatasync also commits the file system's journal, and
    // with it the pages the run's mapped array files dirtied since the last
    // commit, which at large q is a noticeable wait at the end of a run;
    // without it the replacement is safe only where the file system
    // writes a renamed file's data first (ext4's ordered journal).
    if (ok && fdatasync(fd) != 0) {
        ok = false;
        error = errno;
    }
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && std::rename(temp.c_str(), file.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        unlink(temp.c_str());
        return failWrite(file, "write", error);
    }
    return {};
}
