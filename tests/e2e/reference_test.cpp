// COMPUTE against certified values (tests/e2e/reference/, see the README
// there): every printed constant within 100 eps sqrt(n) max(1, |v|) of the
// exact value v (eps = 2^-113 quad, 2^-64 ext, n = (q-1)/2), and each
// extreme's character index the smaller member of its conjugate pair.
//
// A printed value cannot be nearer than half a unit of its last decimal:
// that much is allowed on top of the goal (the quad build prints 30
// decimals, 5e-31, while the goal at q = 10007 is 6.8e-31).
//
// The goal matters most at large q: an error that every element of a
// sequence shares adds up over the n characters in proportion to n, while
// the goal grows as sqrt(n).  So the extended build is also checked at
// q = 1000003 (two seconds), where such an error of a tenth of an ulp
// would already show.
#include "support/decimal.h"
#include "support/scratch.h"
#include "support/threads_variable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A printed or certified decimal number.
F128 parse(const std::string& text) { return parseNumber(text.c_str()); }

std::map<std::string, std::string> readReference(long q)
{
    std::map<std::string, std::string> ref;
    std::istringstream in(readFile(std::string(SOURCE_DIR) + "/tests/e2e/reference/q" + std::to_string(q) + ".txt"));
    for (std::string line; std::getline(in, line);) {
        const std::size_t eq = line.find(" = ");
        if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
        ref[line.substr(0, eq)] = line.substr(eq + 3);
    }
    return ref;
}

struct Case {
    const char* program;
    const char* name;
    const char* precision;
    long q;
    int epsExponent;
    const char* threads;  // RUNSTEPS_THREADS, or nullptr for none
    // After COMPUTE, each sequence made and transformed again on its own,
    // one run a sequence: the report of the last run is checked.
    bool oneByOne = false;
};

// Every size on one thread and on four: only the transforms may round
// differently between thread counts, and both must meet the goal.
const Case cases[] = {
    {RUNSTEPS_QUAD_BIN, "quad", "128", 10007, -113, nullptr},
    {RUNSTEPS_EXT_BIN, "ext", "64", 10007, -64, nullptr},
    {RUNSTEPS_EXT_BIN, "ext", "64", 100003, -64, nullptr},
    {RUNSTEPS_QUAD_BIN, "quad", "128", 100003, -113, nullptr},
    {RUNSTEPS_EXT_BIN, "ext", "64", 1000003, -64, nullptr},
    {RUNSTEPS_QUAD_BIN, "quad", "128", 10007, -113, "4"},
    {RUNSTEPS_EXT_BIN, "ext", "64", 10007, -64, "4"},
    {RUNSTEPS_EXT_BIN, "ext", "64", 100003, -64, "4"},
    {RUNSTEPS_QUAD_BIN, "quad", "128", 100003, -113, "4"},
    {RUNSTEPS_EXT_BIN, "ext", "64", 1000003, -64, "4"},
    {RUNSTEPS_EXT_BIN, "ext", "64", 100003, -64, nullptr, true},
    {RUNSTEPS_QUAD_BIN, "quad", "128", 100003, -113, nullptr, true},
};

// The program of a case, with its thread count in the environment.
RunResult runCase(const Case& c, const std::vector<std::string>& args, const std::string& dir)
{
    const ThreadsVariable threads(c.threads);
    return runProgram(c.program, args, dir);
}

// Half a unit of the last decimal of a fixed-point text ("-0.1402...683"
// has 30 decimals: 5e-31); 0 for a text in exponent form, which prints its
// significant digits and is compared as it stands.
F128 printedHalfUnit(const std::string& text)
{
    if (text.find_first_of("eE") != std::string::npos) return 0;
    const std::size_t point = text.find('.');
    if (point == std::string::npos) return F128(0.5);
    std::size_t end = text.find_last_of("0123456789");
    const int decimals = end > point ? static_cast<int>(end - point) : 0;
    return F128(0.5) * pow10q(-decimals);
}

// The text after the first match of a line pattern with one group.
std::string find(const std::string& out, const std::string& pattern)
{
    std::smatch m;
    return std::regex_search(out, m, std::regex(pattern)) ? m[1].str() : std::string();
}

}  // namespace

TEST(Reference, EveryResultWithinTheAccuracyGoal)
{
    for (const Case& c : cases) {
        const std::map<std::string, std::string> ref = readReference(c.q);
        const auto value = [&](const std::string& key) {
            const auto it = ref.find(key);
            EXPECT_NE(it, ref.end()) << "no " << key << " in the reference of " << c.q;
            return it == ref.end() ? F128(0) : parse(it->second);
        };
        const long n = (c.q - 1) / 2;
        const F128 goal = 100 * static_cast<F128>(std::sqrt(static_cast<double>(n))) *
                          __builtin_ldexpl(1.0L, c.epsExponent);
        const std::string where = std::string(c.name) + " q = " + std::to_string(c.q) +
                                  (c.threads ? std::string(", ") + c.threads + " threads" : std::string()) +
                                  (c.oneByOne ? ", one sequence a run" : "") + ": ";

        ScratchDir scratch;
        const std::string dir = std::filesystem::current_path().string();
        const RunResult prep = runProgram(RUNSTEPS_PREP_BIN, {std::to_string(c.q)}, dir);
        ASSERT_EQ(prep.status, 0) << prep.err;
        ASSERT_EQ(std::stol(prep.out), std::stol(ref.at("g")));
        RunResult r = runCase(c, {std::to_string(c.q), ref.at("g"), c.precision, "ref", "COMPUTE"}, dir);
        ASSERT_EQ(r.status, 0) << where << r.err;
        // The lines of the character indexes: a run prints those of the
        // halves it computes.
        std::string indexLines = r.out;
        if (c.oneByOne) {
            indexLines.clear();
            for (const char* steps : {"ODDRESULT,MKLGODD,FFTLGODD", "ODDRESULT,MKAK,FFTAK", "EVENRESULT,MKS,FFTS",
                                      "EVENRESULT,MKLGEVEN,FFTLGEVEN"}) {
                r = runCase(c, {std::to_string(c.q), ref.at("g"), c.precision, "ref", steps}, dir);
                ASSERT_EQ(r.status, 0) << where << steps << ": " << r.err;
                if (std::string(steps).find("MKAK") != std::string::npos) indexLines = r.out;
            }
            indexLines += r.out;
        }

        const auto check = [&](const std::string& tag, const std::string& text, F128 exact) {
            ASSERT_FALSE(text.empty()) << where << "no value for " << tag;
            const F128 scale = absq(exact) > 1 ? absq(exact) : F128(1);
            const double err = static_cast<double>(absq(parse(text) - exact) / scale / goal);
            const double printed = static_cast<double>(printedHalfUnit(text) / scale / goal);
            const double allowed = 1 + printed;
            EXPECT_LE(err, allowed) << where << tag << " = " << text << ": error " << err << " goals";
        };
        const std::string num = R"(= *([-+]?[0-9.]+(?:[eE][-+]?[0-9]+)?))";
        const auto line = [&](int i) { return find(r.out, R"((?:^|\n)\[)" + std::to_string(i) + R"(\][^\n]*)" + num + " *(?:\n|$)"); };

        const struct {
            int line;
            const char* key;
        } headlines[] = {
            {1, "EK"}, {2, "EKplus"}, {3, "EKdiff"}, {10, "kummer"}, {11, "log_kummer"}, {12, "log_h_minus"},
            {13, "Pi"}, {14, "c_minus_1"}, {15, "c_0"},
            {4, "even_min_abs_LpL"}, {5, "odd_min_abs_LpL"}, {7, "even_max_abs_LpL"}, {8, "odd_max_abs_LpL"},
            {16, "even_min_abs_L"}, {17, "odd_min_abs_L"}, {19, "even_max_abs_L"}, {20, "odd_max_abs_L"},
            {22, "even_min_abs_Lp"}, {23, "odd_min_abs_Lp"}, {25, "even_max_abs_Lp"}, {26, "odd_max_abs_Lp"},
        };
        for (const auto& h : headlines) {
            std::string tag = std::to_string(h.line);
            tag.insert(tag.begin(), '[');
            tag.push_back(']');
            check(tag, line(h.line), value(h.key));
        }

        // Both columns of the per-divisor section and the three numbers of
        // each line of the per-prime file.
        const std::string csv = readFile("gammaKrResults-" + std::to_string(c.q) + ".csv");
        std::istringstream lines(csv);
        int rows = 0;
        for (std::string row; std::getline(lines, row); ++rows) {
            std::smatch m;
            ASSERT_TRUE(std::regex_match(row, m, std::regex(R"(^\d+;(\d+);([^;]+);([^;]+);([^;]+)$)"))) << row;
            const std::string d = m[1];
            const F128 E = value("E_" + d), Eplus = value("Eplus_" + d);
            check("gammaK_" + d, find(r.out, "\ngammaK_" + d + "\\(\\d+\\) " + num), E);
            check("gammaKplus_" + d, find(r.out, "\ngammaKplus_" + d + "\\(\\d+\\) " + num), Eplus);
            check("csv E_" + d, m[2], E);
            check("csv Eplus_" + d, m[3], Eplus);
            check("csv E-Eplus_" + d, m[4], E - Eplus);
        }
        EXPECT_GT(rows, 3) << where << "per-prime file";

        // The smaller index of the conjugate pair, in both builds.
        const struct {
            const char* label;
            const char* key;
        } indexes[] = {
            {"chiminodd", "odd_min_abs_LpL"},      {"chimaxodd", "odd_max_abs_LpL"},
            {"chiminoddL", "odd_min_abs_L"},       {"chimaxoddL", "odd_max_abs_L"},
            {"chiminoddLprime", "odd_min_abs_Lp"}, {"chimaxoddLprime", "odd_max_abs_Lp"},
            {"chimineven", "even_min_abs_LpL"},    {"chimaxeven", "even_max_abs_LpL"},
            {"chiminevenL", "even_min_abs_L"},     {"chimaxevenL", "even_max_abs_L"},
            {"chiminevenLprime", "even_min_abs_Lp"}, {"chimaxevenLprime", "even_max_abs_Lp"},
        };
        for (const auto& ix : indexes) {
            std::istringstream pair(ref.at(std::string(ix.key) + "_k"));
            long a = 0, b = 0;
            pair >> a >> b;
            EXPECT_EQ(find(indexLines, std::string(ix.label) + " index = (\\d+)"), std::to_string(a < b ? a : b))
                << where << ix.label;
        }
    }
}
