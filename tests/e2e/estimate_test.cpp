// --estimate q against the run it estimates: the peak memory of COMPUTE
// in files mode, the bytes of its array files and its wall time, at primes
// whose n has a split and whose n has none (the two shapes of the
// estimate).
#include "support/builds.h"
#include "support/scratch.h"
#include "support/threads_variable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <sys/resource.h>

namespace {

// Under AddressSanitizer the programs' memory holds its shadow and their
// time its checks: what the estimate says of a plain build is not
// compared with such a run's, only the files it writes.
#ifdef __SANITIZE_ADDRESS__
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

std::map<std::string, double> keyValues(const std::string& text)
{
    std::map<std::string, double> kv;
    std::istringstream in(text);
    std::string key, eq;
    double value;
    while (in >> key >> eq >> value) kv[key] = value;
    return kv;
}

struct Case {
    long q;
    const char* why;
};

class Estimate : public ::testing::TestWithParam<Case> {};

// q = 2000003: n = 1000001 = 101 * 9901, split; q = 2000029: n = 1000014
// = 2 * 3 * 166669, whose least factor near its root is below the split's
// minimum, so FFTW's plan of the whole length runs.  Two threads, the
// per-thread share of the estimate included.
TEST_P(Estimate, MemoryAndDiskWithinAQuarterTimeWithinAFactorOfThree)
{
    const Case c = GetParam();
    ScratchDir scratch;
    const ThreadsVariable threads("2");
    const std::string q = std::to_string(c.q);
    const RunResult est = runProgram(extBuild.program, {"--estimate", q});
    ASSERT_EQ(est.status, 0) << est.err;
    const auto kv = keyValues(est.out);
    ASSERT_EQ(kv.count("memory_bytes_files"), 1u) << est.out;
    ASSERT_EQ(kv.count("disk_bytes_files"), 1u) << est.out;
    ASSERT_EQ(kv.count("memory_bytes_memory"), 1u) << est.out;
    ASSERT_EQ(kv.count("seconds"), 1u) << est.out;
    // The memory mode holds one array, and less than the files mode's
    // resident set.
    EXPECT_GE(kv.at("memory_bytes_memory"), kv.at("disk_bytes_files") / 10);
    EXPECT_LT(kv.at("memory_bytes_memory"), kv.at("memory_bytes_files"));

    const RunResult prep = runProgram(RUNSTEPS_PREP_BIN, {q});
    ASSERT_EQ(prep.status, 0) << prep.err;
    std::string g = prep.out;
    while (!g.empty() && (g.back() == '\n' || g.back() == ' ')) g.pop_back();
    const auto start = std::chrono::steady_clock::now();
    const RunResult run = runProgram(extBuild.program, {q, g, extBuild.precision, "t", "COMPUTE"});
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(run.status, 0) << run.err;
    // Peak resident memory of the children waited for: the prep tool's is
    // far below the run's.
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    const double peak = 1024.0 * static_cast<double>(children.ru_maxrss);
    double arrays = 0;
    for (const auto& e : std::filesystem::directory_iterator(scratch.path()))
        if (e.path().extension() == extBuild.ext) arrays += static_cast<double>(e.file_size());

    EXPECT_NEAR(kv.at("disk_bytes_files") / arrays, 1.0, 0.25) << c.why << ": array files " << arrays;
    if (!sanitized) {
        EXPECT_NEAR(kv.at("memory_bytes_files") / peak, 1.0, 0.25) << c.why << ": peak RSS " << peak;
        EXPECT_GT(kv.at("seconds"), wall / 3) << c.why;
        EXPECT_LT(kv.at("seconds"), wall * 3) << c.why;
    }
    // The calibration's folder is gone.
    for (const auto& e : std::filesystem::directory_iterator(scratch.path()))
        EXPECT_EQ(e.path().filename().string().find(".runsteps-estimate"), std::string::npos) << e.path();
}

INSTANTIATE_TEST_SUITE_P(Shapes, Estimate,
                         ::testing::Values(Case{2000003, "split"}, Case{2000029, "whole-length plan"}),
                         [](const auto& info) { return std::string(info.param.why[0] == 's' ? "Split" : "Whole"); });

// What --estimate refuses: no prime, a number that is no whole number,
// and a thread count that a run would refuse too.
TEST(EstimateRefuses, InputARunWouldRefuse)
{
    ScratchDir scratch;
    const struct {
        const char* q;
        const char* threads;
    } cases[] = {{"1000001", "1"}, {"12x", "1"}, {"1000003", "-3"}, {"2", "1"}};
    for (const auto& c : cases) {
        const ThreadsVariable threads(c.threads);
        for (const Build& b : builds) {
            const RunResult r = runProgram(b.program, {"--estimate", c.q});
            EXPECT_EQ(r.status, 1) << b.name << " " << c.q;
            EXPECT_TRUE(r.out.empty()) << r.out;
            EXPECT_FALSE(r.err.empty());
        }
    }
}

}  // namespace

// Where n has no split, FFTW's plan of the whole length keeps and takes
// several arrays of its own (Bluestein's convolution of about 2n for a
// prime n): the memory mode's need must hold the run's peak, or a run the
// up-front check lets through could be killed for want of memory.  q =
// 1999619, n = 999809 prime (isprime in PARI/GP), four threads: the
// plan's own were 5 of the 7 arrays of the peak.
TEST(EstimateBounds, TheMemoryModesPeakWhereNIsPrime)
{
    if (sanitized) GTEST_SKIP() << "the sanitizer's shadow memory is no part of the estimate";
    ScratchDir scratch;
    const ThreadsVariable threads("4");
    const ScopedVariable arrays("RUNSTEPS_ARRAYS", "memory");
    const std::string q = "1999619";
    const RunResult prep = runProgram(RUNSTEPS_PREP_BIN, {q});
    ASSERT_EQ(prep.status, 0) << prep.err;
    std::string g = prep.out;
    while (!g.empty() && (g.back() == '\n' || g.back() == ' ')) g.pop_back();
    const RunResult run = runProgram(extBuild.program, {q, g, extBuild.precision, "t", "COMPUTE"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The peak of the children so far, the run's: the estimate's own
    // calibration run comes after it.
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    const double peak = 1024.0 * static_cast<double>(children.ru_maxrss);
    const RunResult est = runProgram(extBuild.program, {"--estimate", q});
    ASSERT_EQ(est.status, 0) << est.err;
    const double need = keyValues(est.out).at("memory_bytes_memory");
    EXPECT_GE(need, peak);
    EXPECT_LT(need, 1.5 * peak);
}
