// The results file basename"-results.json" against what the same run
// printed: every value is the printed text, every index the printed
// index; the report-only step; help and version of the programs.
#include "support/report_text.h"
#include "support/builds.h"
#include "support/scratch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

using ::testing::HasSubstr;
using ::testing::StartsWith;
using Json = nlohmann::json;

namespace {


// q = 1009: g = 11 is its least primitive root and q - 1 = 2^4 3^2 7 has
// 30 divisors (PARI/GP znprimroot(1009), divisors(1008)).
const int64_t q = 1009, g = 11;
const std::vector<int64_t> divisors = {1,  2,  3,  4,  6,  7,  8,  9,   12,  14,  16,  18,  21,  24,  28,
                                       36, 42, 48, 56, 63, 72, 84, 112, 126, 144, 168, 252, 336, 504, 1008};

void writeDivisors()
{
    std::string t = std::to_string(divisors.size()) + "\n";
    for (int64_t d : divisors) t += std::to_string(d) + "\n";
    writeFile("divfile.res", t);
}

RunResult run(const Build& b, const std::string& steps)
{
    return runProgram(b.program, {std::to_string(q), std::to_string(g), b.precision, "t", steps});
}

Json load(const std::string& name)
{
    return Json::parse(readFile(name), nullptr, /*allow_exceptions=*/false);
}

std::string trim(const std::string& s)
{
    const std::size_t a = s.find_first_not_of(' '), z = s.find_last_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a, z - a + 1);
}

// The text printed after label up to the line end, without its padding.
std::string printedAfter(const std::string& out, const std::string& label)
{
    const std::size_t at = out.find(label);
    if (at == std::string::npos) return "<" + label + " not printed>";
    const std::size_t from = at + label.size();
    return trim(out.substr(from, out.find('\n', from) - from));
}

std::vector<std::string> filesIn(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The cells of the per-prime file's line of divisor d (padding removed).
std::vector<std::string> csvLine(const std::string& csv, int64_t d)
{
    std::istringstream in(csv);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::istringstream l(line);
        for (std::string c; std::getline(l, c, ';');) cells.push_back(trim(c));
        if (cells.size() == 5 && cells[1] == std::to_string(d)) return cells;
    }
    return {};
}

std::string unsigned_(std::string s) { return !s.empty() && s[0] == '+' ? s.substr(1) : s; }

// The diagnostic index printed as "chi<min|max><odd|even><|L|Lprime> index = ".
long printedIndex(const std::string& out, const std::string& label)
{
    const std::size_t at = out.find(label);
    return at == std::string::npos ? -1 : std::stol(out.substr(at + label.size()));
}

}  // namespace

// A run with every step: the file holds what the run printed, digit for
// digit, and its indexes are those of the diagnostic blocks.
TEST(ResultsFile, HoldsWhatTheRunPrinted)
{
    for (const Build& b : builds) {
        SCOPED_TRACE(b.name);
        ScratchDir dir;
        writeDivisors();
        const RunResult r = run(b, "ALL");
        ASSERT_EQ(r.status, 0) << r.err;
        const Json j = load("t-results.json");
        ASSERT_FALSE(j.is_discarded()) << "not JSON";

        EXPECT_EQ(j["q"], q);
        EXPECT_EQ(j["g"], g);
        EXPECT_EQ(j["build"], b.name);
        EXPECT_EQ(j["program"], std::string("runsteps-") + b.name);
        EXPECT_EQ(j["precision"], b.bits);
        EXPECT_EQ(j["steps"], "ALL");
        const RunResult v = runProgram(b.program, {"--version"});
        EXPECT_EQ(v.out, std::string("runsteps-") + b.name + " " + j["version"].get<std::string>() + " (" +
                             b.realType + ")\n");

        // The 27 numbered lines, label and value as printed.
        ASSERT_EQ(j["report"].size(), 27u);
        for (std::size_t i = 0; i < 27; ++i) {
            const Json& line = j["report"][i];
            EXPECT_EQ(line["line"], i + 1);
            const std::string label = line["label"];
            EXPECT_THAT(label, StartsWith(std::string("[").append(std::to_string(i + 1)).append("] ")));
            EXPECT_EQ(line["value"], printedAfter(r.out, "\n" + label)) << label;
        }

        // One entry per divisor, in order, equal to the report and to the
        // per-prime file (whose cells the quad build signs).
        const std::string csv = readFile("gammaKrResults-1009.csv");
        ASSERT_EQ(j["fields"].size(), divisors.size());
        for (std::size_t i = 0; i < divisors.size(); ++i) {
            const Json& f = j["fields"][i];
            const int64_t d = divisors[i];
            const std::string tag = std::to_string(d) + "(1009) = ";
            EXPECT_EQ(f["d"], d);
            EXPECT_EQ(f["degree"], (q - 1) / d);
            EXPECT_EQ(f["gammaK"], printedAfter(r.out, "\ngammaK_" + tag));
            EXPECT_EQ(f["gammaKplus"], printedAfter(r.out, "\ngammaKplus_" + tag));
            const std::vector<std::string> cells = csvLine(csv, d);
            ASSERT_EQ(cells.size(), 5u) << d;
            EXPECT_EQ(f["difference"], unsigned_(cells[4])) << d;
        }
        // gammaKplus_d stands for the field of degree 1008/(2d) when 2d
        // divides 1008, for Q when d = 1008, and for no field otherwise.
        EXPECT_EQ(j["fields"][0]["gammaKplus_degree"], 504);   // d = 1
        EXPECT_EQ(j["fields"][2]["gammaKplus_degree"], 168);   // d = 3
        EXPECT_EQ(j["fields"][10]["gammaKplus_degree"], 63);   // d = 16: K_16 is real already
        EXPECT_EQ(j["fields"][29]["gammaKplus_degree"], 1);    // d = 1008

        // The extremes: values of lines [4]..[9], [16]..[27], indexes of
        // the diagnostic blocks, the overall extreme from the right half.
        const struct {
            const char* tag;  // "", "L", "Lprime" in the diagnostic labels
            int firstLine;    // min_even of the group
        } groups[] = {{"", 4}, {"L", 16}, {"Lprime", 22}};
        ASSERT_EQ(j["extremes"].size(), 3u);
        for (std::size_t k = 0; k < 3; ++k) {
            const Json& e = j["extremes"][k];
            const std::string t = groups[k].tag;
            const int first = groups[k].firstLine;
            auto line = [&](int n) { return j["report"][n - 1]["value"]; };
            for (const char* side : {"min", "max"}) {
                const int base = std::string(side) == "min" ? first : first + 3;
                EXPECT_EQ(e[side]["even"]["value"], line(base));
                EXPECT_EQ(e[side]["odd"]["value"], line(base + 1));
                EXPECT_EQ(e[side]["all"]["value"], line(base + 2));
                EXPECT_EQ(e[side]["odd"]["k"], printedIndex(r.out, "chi" + std::string(side) + "odd" + t + " index = "));
                EXPECT_EQ(e[side]["even"]["k"], printedIndex(r.out, "chi" + std::string(side) + "even" + t + " index = "));
                const std::string parity = e[side]["all"]["parity"];
                EXPECT_EQ(e[side]["all"]["value"], e[side][parity]["value"]);
                EXPECT_EQ(e[side]["all"]["k"], e[side][parity]["k"]);
                EXPECT_EQ(e[side]["all"]["k"].get<long>() % 2, parity == "odd" ? 1 : 0);
            }
        }

        // The closed-form norms and the measured ones.
        for (const char* name : {"N1LGeven", "N00LGeven", "N00LGodd", "N1Seven", "N00Seven", "N1AKodd", "N00AKodd",
                                 "N2AKodd"}) {
            std::smatch m;
            const std::regex re(std::string("\n").append(name).append(" *= ([^\n]*)\n"));
            ASSERT_TRUE(std::regex_search(r.out, m, re)) << name;
            EXPECT_EQ(j["apriori_norms"][name], trim(m[1])) << name;
        }
        for (const char* seq : {"S", "AK", "LGodd", "LGeven"}) {
            const Json& n = j["norms"][seq];
            const std::string s = seq;
            EXPECT_EQ(n["NDIFF_2"], printedAfter(r.out, " NDIFF_2 = Norm2(" + s + " - fft(fft(" + s + ")) = "));
            EXPECT_EQ(n["NBASE_1"], printedAfter(r.out, " NBASE_1 = Norm1(" + s + ") = "));
            for (const char* p : {"2", "1", "0"})
                EXPECT_EQ(n[std::string("invprec") + p],
                          printedAfter(r.out, " Inverse precision for " + s + " in Norm" + p + ": NDIFF_" + p +
                                                  " / NBASE_" + p + " = "));
        }

        // Every stage that printed a time, in order, TOTAL TIME aside (it
        // comes after the file is written).
        std::vector<std::string> titles;
        // (a title that ends in its own line end is followed by an empty line)
    const std::regex timeLine("\n([^\n]*)\n\n?[0-9.]+ min\\. [0-9.]+ sec\\. [0-9.]+ millisec\\. \n");
        for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), timeLine); it != std::sregex_iterator(); ++it)
            titles.push_back((*it)[1]);
        ASSERT_FALSE(titles.empty());
        ASSERT_EQ(titles.back(), "TOTAL TIME");
        titles.pop_back();
        ASSERT_EQ(j["stage_times"].size(), titles.size());
        for (std::size_t i = 0; i < titles.size(); ++i) {
            EXPECT_EQ(j["stage_times"][i]["stage"], titles[i]);
            EXPECT_GE(j["stage_times"][i]["seconds"].get<double>(), 0);
        }

        // Written under a temporary name and renamed: nothing else is left.
        for (const std::string& f : filesIn(dir.path()))
            EXPECT_EQ(f.find("results.json."), std::string::npos) << f;
    }
}

// The headline results by name, in the order of the numbered lines.
const char* const lineNames[] = {
    "EK",                  "EKplus",             "EKdiff",         "min_abs_LpL_even",    "min_abs_LpL_odd",
    "min_abs_LpL",         "max_abs_LpL_even",   "max_abs_LpL_odd", "max_abs_LpL",        "kummer_ratio",
    "log_r",               "log_h1",             "Pi",             "c_minus_1",           "c_0",
    "min_abs_L_even",      "min_abs_L_odd",      "min_abs_L",      "max_abs_L_even",      "max_abs_L_odd",
    "max_abs_L",           "min_abs_Lprime_even", "min_abs_Lprime_odd", "min_abs_Lprime", "max_abs_Lprime_even",
    "max_abs_Lprime_odd",  "max_abs_Lprime",
};

// The decimals a record file keeps, counted in its first line (its res).
int recordDecimals(const std::string& file)
{
    const std::string text = readFile(file);
    const std::size_t point = text.find('.');
    std::size_t end = point + 1;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    return static_cast<int>(end - point - 1);
}

// "values" holds each numbered line's printed text under its name, and
// "error_goal" the goal 100 u sqrt(n) max(1, |v|) of that value, u the
// build's unit roundoff; a value drawn from records read without their
// companions carries half a unit of the record file's last decimal per
// such record instead, when that is larger.  The run's setting is there
// too: threads, where the arrays live, the host.
TEST(ResultsFile, ValuesByNameWithTheirErrorGoals)
{
    char host[256] = "";
    gethostname(host, sizeof host - 1);
    for (const Build& b : builds) {
        SCOPED_TRACE(b.name);
        ScratchDir dir;
        writeDivisors();
        setenv("RUNSTEPS_THREADS", "2", 1);
        const RunResult r = run(b, "COMPUTE");
        unsetenv("RUNSTEPS_THREADS");
        ASSERT_EQ(r.status, 0) << r.err;
        const Json j = load("t-results.json");
        EXPECT_EQ(j["threads"], 2);
        EXPECT_EQ(j["arrays"], "files");
        EXPECT_EQ(j["host"], host);
        const double n = (q - 1) / 2;
        auto goal = [&](double v) { return 100 * b.epsilon * std::sqrt(n) * std::max(1.0, std::fabs(v)); };
        ASSERT_EQ(j["values"].size(), 27u);
        for (std::size_t i = 0; i < 27; ++i) {
            const std::string name = lineNames[i];
            const Json& line = j["report"][i];
            std::string label = "\n";
            label += line["label"].get<std::string>();
            EXPECT_EQ(j["values"][name], printedAfter(r.out, label)) << name;
            const double v = std::stod(j["values"][name].get<std::string>());
            EXPECT_NEAR(j["error_goal"][name].get<double>() / goal(v), 1.0, 1e-12) << name;
        }

        // From the record files alone: the lines they cannot give are null,
        // and every value carries the files' rounding, twice where both
        // halves enter (EK, the extremes over all characters).
        std::filesystem::remove("t-oddresult.aux");
        std::filesystem::remove("t-evenresult.aux");
        const double halfUnit = 0.5 * std::pow(10.0, -recordDecimals("t-oddresult"));
        ASSERT_EQ(run(b, "REPORT").status, 0);
        const Json bare = load("t-results.json");
        for (const char* name : {"log_r", "log_h1", "Pi", "c_minus_1", "c_0"}) {
            EXPECT_TRUE(bare["values"][name].is_null()) << name;
            EXPECT_TRUE(bare["error_goal"][name].is_null()) << name;
        }
        const struct {
            const char* name;
            int records;
        } alone[] = {{"EK", 2}, {"EKplus", 1}, {"EKdiff", 1}, {"min_abs_LpL_odd", 1}, {"max_abs_L", 2}};
        for (const auto& a : alone) {
            const double v = std::stod(bare["values"][a.name].get<std::string>());
            const double expected = std::max(goal(v), a.records * halfUnit);
            EXPECT_NEAR(bare["error_goal"][a.name].get<double>() / expected, 1.0, 1e-12) << a.name;
        }
    }
}

// A results file that cannot be put in place fails the run and leaves no
// temporary file behind.
TEST(ResultsFile, AFailedWriteFailsTheRun)
{
    for (const Build& b : builds) {
        SCOPED_TRACE(b.name);
        ScratchDir dir;
        writeDivisors();
        std::filesystem::create_directory("t-results.json");  // rename cannot replace it
        const RunResult r = run(b, "COMPUTE");
        EXPECT_EQ(r.status, 1);
        EXPECT_THAT(r.err, HasSubstr("results::write(): unable to write t-results.json: Is a directory"));
        for (const std::string& f : filesIn(dir.path()))
            EXPECT_EQ(f.find("results.json."), std::string::npos) << f;
    }
}

// REPORT alone: the report, the per-prime file and the results file of
// the run that computed the records, from the record files, without
// making, mapping or changing any array file.
TEST(ResultsFile, ReportStepUsesTheRecordsAlone)
{
    for (const Build& b : builds) {
        SCOPED_TRACE(b.name);
        ScratchDir dir;
        writeDivisors();
        const RunResult whole = run(b, "COMPUTE");
        ASSERT_EQ(whole.status, 0) << whole.err;
        const Json first = load("t-results.json");
        for (const std::string& f : filesIn(dir.path()))
            if (f.size() > 3 && f.substr(f.size() - 3) == b.ext) std::filesystem::remove(f);
        std::filesystem::remove("t-results.json");
        const std::vector<std::string> before = filesIn(dir.path());

        const RunResult r = run(b, "REPORT");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(reportOf(r.out), reportOf(whole.out));
        EXPECT_THAT(r.out, ::testing::Not(HasSubstr("COMPUTE ODD")));
        std::vector<std::string> after = filesIn(dir.path());
        after.erase(std::find(after.begin(), after.end(), "t-results.json"));
        EXPECT_EQ(after, before);  // no array file made
        // Each report replaces the per-prime file with its own rows.
        const std::string csv = readFile("gammaKrResults-1009.csv");
        EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), static_cast<long>(divisors.size()));

        Json again = load("t-results.json");
        for (const char* key : {"report", "fields", "apriori_norms"}) EXPECT_EQ(again[key], first[key]) << key;
        EXPECT_EQ(again["steps"], "REPORT");
        EXPECT_TRUE(again["norms"].is_null());
        EXPECT_EQ(again["unchecked_records"], Json::array());

        // From the record files without their companions, what they do not
        // keep is not known: no fields, no lines [11] to [15], no index.
        std::filesystem::remove("t-oddresult.aux");
        std::filesystem::remove("t-evenresult.aux");
        ASSERT_EQ(run(b, "REPORT").status, 0);
        const Json bare = load("t-results.json");
        EXPECT_TRUE(bare["fields"].is_null());
        std::set<int> lines;
        for (const Json& l : bare["report"]) lines.insert(l["line"].get<int>());
        for (int n = 11; n <= 15; ++n) EXPECT_EQ(lines.count(n), 0u) << n;
        EXPECT_EQ(lines.size(), 22u);
        for (const Json& e : bare["extremes"])
            for (const char* side : {"min", "max"})
                for (const char* half : {"odd", "even", "all"}) EXPECT_TRUE(e[side][half]["k"].is_null());
        // Their values carry only the record files' decimals: marked.
        EXPECT_EQ(bare["unchecked_records"], (Json{"odd", "even"}));
    }
}

// q = 3 has no even character but chi_0: its even extremes have no index,
// and the quad build, which prints no value of 512 characters or more,
// has none for the even minima either.
TEST(ResultsFile, NoIndexWithoutACharacter)
{
    for (const Build& b : builds) {
        SCOPED_TRACE(b.name);
        ScratchDir dir;
        writeFile("divfile.res", "2\n1\n2\n");
        ASSERT_EQ(runProgram(b.program, {"3", "2", b.precision, "t", "COMPUTE"}).status, 0);
        const Json j = load("t-results.json");
        const Json& e = j["extremes"][0];
        EXPECT_TRUE(e["min"]["even"]["k"].is_null());
        EXPECT_TRUE(e["max"]["even"]["k"].is_null());
        EXPECT_EQ(e["min"]["odd"]["k"], 1);
        EXPECT_EQ(e["min"]["all"]["parity"], "odd");
        EXPECT_EQ(e["min"]["all"]["k"], 1);
        for (const Json& q : j["extremes"])
            for (const char* m : {"min", "max"}) EXPECT_TRUE(q[m]["even"]["value"].is_null()) << q["of"];
        for (const Json& line : j["report"]) {
            const int number = line["line"];
            const bool even = number == 4 || number == 7 || number == 16 || number == 19 || number == 22 || number == 25;
            EXPECT_EQ(line["value"].is_null(), even) << number;
        }
    }
}

// --help: the usage on standard output, status 0; --version: the release
// number of the project; a wrong command line still gets the usage on
// standard error with status 1 (the command-line tests check its text).
TEST(ResultsFile, HelpAndVersion)
{
    const std::string cmake = readFile(std::string(SOURCE_DIR) + "/CMakeLists.txt");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(cmake, m, std::regex("project\\(runsteps VERSION ([0-9.]+)")));
    const std::string release = m[1];
    const std::string prep = std::string(BUILD_BIN_DIR) + "/runsteps-prep";
    for (const std::string& program : {std::string(RUNSTEPS_QUAD_BIN), std::string(RUNSTEPS_EXT_BIN), prep}) {
        SCOPED_TRACE(program);
        ScratchDir dir;
        RunResult r = runProgram(program, {"--help"});
        EXPECT_EQ(r.status, 0);
        EXPECT_THAT(r.out, StartsWith("USAGE: " + program + " q"));
        EXPECT_THAT(r.out, HasSubstr("--version"));
        EXPECT_EQ(r.err, "");
        r = runProgram(program, {"--version"});
        EXPECT_EQ(r.status, 0);
        EXPECT_THAT(r.out, StartsWith(std::filesystem::path(program).filename().string() + " " + release));
        EXPECT_EQ(r.err, "");
        r = runProgram(program, {"--helpme"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(filesIn(dir.path()).empty());
    }
}
