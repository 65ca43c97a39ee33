// The thread count of a run (RUNSTEPS_THREADS): one thread is the run of
// old, byte for byte apart from the times; more threads give results
// within the accuracy goal of one thread; refused counts touch no file;
// wisdom files pass between runs with different counts.  Also: a forward
// step on its own transforms its own sequence.
//
// Divisors of q - 1 and least primitive roots from PARI/GP (divisors(q-1),
// znprimroot(q)): q = 1009, g = 11; q = 100003, g = 2.
#include "support/builds.h"
#include "support/scratch.h"
#include "support/threads_variable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

const Build& quad = quadBuild;
const Build& ext = extBuild;

struct Prime {
    long q, g;
    std::vector<long> divisors;
};
const Prime q1009{1009, 11, {1,  2,  3,  4,  6,   7,   8,   9,   12,  14,  16,  18,  21,  24,  28,
                             36, 42, 48, 56, 63, 72, 84, 112, 126, 144, 168, 252, 336, 504, 1008}};
const Prime q100003{100003, 2, {1, 2, 3, 6, 7, 14, 21, 42, 2381, 4762, 7143, 14286, 16667, 33334, 50001, 100002}};

std::string makeDir(const ScratchDir& scratch, const std::string& name, const Prime& p)
{
    const std::string d = scratch.path() + "/" + name;
    std::filesystem::create_directory(d);
    std::string t = std::to_string(p.divisors.size()) + "\n";
    for (long x : p.divisors) t += std::to_string(x) + "\n";
    writeFile(d + "/divfile.res", t);
    return d;
}

RunResult run(const Build& b, const Prime& p, const std::string& dir, const std::string& steps,
              const char* threads)
{
    ThreadsVariable v(threads);
    return runProgram(b.program, {std::to_string(p.q), std::to_string(p.g), b.precision, "t", steps}, dir);
}

// The output without its times: every "M min. S sec. MS millisec." line
// and the coefficient table's set-up time.
std::string withoutTimes(const std::string& out)
{
    static const std::regex time("^([0-9.]+ min\\. [0-9.]+ sec\\. [0-9.]+ millisec\\. *|INFO: init\\(\\) time .*)$");
    std::istringstream in(out);
    std::string kept;
    for (std::string line; std::getline(in, line);)
        if (!std::regex_match(line, time)) kept += line + "\n";
    return kept;
}

// Every file of a directory with its bytes.
// Every file of a run folder but the results file, which records the
// stage times as well as the results.
std::map<std::string, std::string> files(const std::string& dir)
{
    std::map<std::string, std::string> all;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.size() > 13 && name.substr(name.size() - 13) == "-results.json") continue;
        all[name] = readFile(e.path().string());
    }
    return all;
}

// The numbers of the report lines "[k] ... = value" and "gammaK..._d(q) = value".
std::map<std::string, long double> reportNumbers(const std::string& out)
{
    static const std::regex line("^(\\[[0-9]+\\].*|gammaK.*) = *([-+]?[0-9.]+(?:[eE][-+]?[0-9]+)?) *$");
    std::map<std::string, long double> numbers;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) {
        std::smatch m;
        if (std::regex_match(l, m, line)) numbers[m[1]] = std::strtold(m[2].str().c_str(), nullptr);
    }
    return numbers;
}

// Both reports hold the same results, each within the accuracy goal
// 100 eps sqrt(n) of the other, relative to max(1, |value|).  The quad
// build prints 30 decimals, which long double reads to ~19 digits: for it
// the comparison is as fine as the printed text allows.
void expectWithinGoal(const Build& b, const Prime& p, const std::string& got, const std::string& want)
{
    const auto g = reportNumbers(got), w = reportNumbers(want);
    ASSERT_GE(w.size(), 27u) << b.name;
    const double goal = std::max(100 * b.epsilon * std::sqrt((p.q - 1) / 2.0), 4e-19);
    for (const auto& [label, value] : w) {
        const auto it = g.find(label);
        ASSERT_NE(it, g.end()) << b.name << ": " << label;
        const long double scale = std::fabs(value) > 1 ? std::fabs(value) : 1;
        EXPECT_LE(static_cast<double>(std::fabs(it->second - value) / scale), goal)
            << b.name << ": " << label;
    }
}

}  // namespace

// RUNSTEPS_THREADS=1 is the run without the variable: the same output
// apart from the times, the same messages, the same bytes in every file.
TEST(Threads, OneThreadIsTheRunWithoutTheVariable)
{
    for (const Build* b : {&quad, &ext}) {
        ScratchDir scratch;
        const std::string unset = makeDir(scratch, "unset", q1009), one = makeDir(scratch, "one", q1009);
        const RunResult u = run(*b, q1009, unset, "ALL", nullptr);
        const RunResult o = run(*b, q1009, one, "ALL", "1");
        ASSERT_EQ(u.status, 0) << u.err;
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(withoutTimes(o.out), withoutTimes(u.out)) << b->name;
        EXPECT_EQ(o.err, u.err) << b->name;
        EXPECT_TRUE(files(one) == files(unset)) << b->name;
    }
}

// Anything but a whole number from 0 to 1024 is refused on standard error
// with status 1, before any file is made.  0 takes every core.
TEST(Threads, RefusedCountsTouchNoFile)
{
    ScratchDir scratch;
    for (const char* bad : {"", "abc", "-1", "+2", " 2", "2 ", "1.5", "4x", "1025", "99999999999999999999"}) {
        const std::string dir = makeDir(scratch, "bad", q1009);
        const RunResult r = run(ext, q1009, dir, "ALL", bad);
        EXPECT_EQ(r.status, 1) << "\"" << bad << "\"";
        EXPECT_THAT(r.err, HasSubstr("RUNSTEPS_THREADS=\"" + std::string(bad) + "\" is not a thread count"));
        EXPECT_EQ(files(dir).size(), 1u) << "\"" << bad << "\": only divfile.res";
        std::filesystem::remove_all(dir);
    }
    const std::string dir = makeDir(scratch, "all", q1009);
    const RunResult r = run(ext, q1009, dir, "COMPUTE", "0");
    EXPECT_EQ(r.status, 0) << r.err;
}

// Four threads against one: the same results within the accuracy goal
// (only the transforms may round differently), the same bits in every
// sequence file, and the wisdom of either run is read by the other.
TEST(Threads, FourThreadsAgreeWithOneWithinTheGoal)
{
    for (auto [b, p] : {std::pair{&quad, &q1009}, std::pair{&ext, &q100003}}) {
        ScratchDir scratch;
        const std::string dir1 = makeDir(scratch, "one", *p), dir4 = makeDir(scratch, "four", *p);
        const RunResult one = run(*b, *p, dir1, "ALL", "1");
        const RunResult four = run(*b, *p, dir4, "ALL", "4");
        ASSERT_EQ(one.status, 0) << one.err;
        ASSERT_EQ(four.status, 0) << four.err;
        expectWithinGoal(*b, *p, four.out, one.out);
        for (const char* seq : {"-LGodd", "-ak", "-S", "-LGeven"}) {
            const std::string f = std::string("/t") + seq + b->ext;
            EXPECT_TRUE(readFile(dir1 + f) == readFile(dir4 + f)) << b->name << ": " << f;
        }
        // The wisdom written by one count, read by the other.
        const RunResult again4 = run(*b, *p, dir1, "COMPUTE", "4");
        ASSERT_EQ(again4.status, 0) << again4.err;
        EXPECT_THAT(again4.err, HasSubstr("*** Reading wisdom-outplace-"));
        EXPECT_THAT(again4.err, Not(HasSubstr("Saving")));
        expectWithinGoal(*b, *p, again4.out, one.out);
        const RunResult again1 = run(*b, *p, dir4, "COMPUTE", "1");
        ASSERT_EQ(again1.status, 0) << again1.err;
        EXPECT_THAT(again1.err, HasSubstr("*** Reading wisdom-outplace-"));
        EXPECT_THAT(again1.err, Not(HasSubstr("Saving")));
        expectWithinGoal(*b, *p, again1.out, one.out);
    }
}

// FFTLGODD without FFTAK transforms the stored LGodd sequence alone: its
// timing line and file, no AK transform, and a round trip through the
// inverse that gives the stored sequence back to rounding.
TEST(SingleForwardStep, TransformsItsOwnSequence)
{
    for (const Build* b : {&quad, &ext}) {
        ScratchDir scratch;
        const std::string dir = makeDir(scratch, "d", q1009);
        ASSERT_EQ(run(*b, q1009, dir, "COMPUTE", nullptr).status, 0);
        const std::string fftAK = readFile(dir + "/t-fftAK" + b->ext);
        std::filesystem::remove(dir + "/t-fftLGodd" + b->ext);
        const RunResult r = run(*b, q1009, dir, "ODDRESULT,FFTLGODD,ILGODD,LGODDNORM", nullptr);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_THAT(r.out, HasSubstr("\nFFT(LGodd)\n"));
        EXPECT_THAT(r.out, Not(HasSubstr("FFT(AK)")));
        EXPECT_EQ(std::filesystem::file_size(dir + "/t-fftLGodd" + b->ext), 504u * 32) << b->name;
        EXPECT_TRUE(readFile(dir + "/t-fftAK" + b->ext) == fftAK) << b->name << ": the AK transform is only read";
        const std::size_t at = r.out.find("Inverse precision for LGodd in Norm0: NDIFF_0 / NBASE_0 = ");
        ASSERT_NE(at, std::string::npos);
        const double p = std::strtod(r.out.c_str() + at + 59, nullptr);
        EXPECT_LT(p, 64 * b->epsilon * std::log2(504.0)) << b->name;
    }
}
