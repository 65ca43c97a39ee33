#include "special/s.h"

#include "support/precision.h"
#include "support/scratch.h"
#include "special/table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// The precision each program passes: runsteps-quad always 128, runsteps-ext
// 64 by default.
constexpr int bits = runBits;

Real readReal(const char* text) { return prof::parseReal(text, nullptr); }

}  // namespace

TEST(SeriesS, MatchesHurwitzZetaReference)
{
    // S(x) = 2 zeta''(0) - zeta''(0,x) - zeta''(0,1-x) at the exact binary
    // value of x = p/q rounded to Real (113-bit or 64-bit significand), by
    // mpmath's zeta(0, x, derivative=2) at 50 digits (reference_s.py), and
    // the same 45 digits from PARI/GP's zetahurwitz(0, x, 2) at 60 digits.
    const struct {
        int p, q;
        const char* quad;
        const char* ext;
    } cases[] = {
        {1, 2, "-0.984421284304125897358650932739608759940802303",
         "-0.984421284304125897358650932739608759940802303"},
        {1, 10, "-5.3162389146996382580323668573841453270150795",
         "-5.31623891469963825797034914777489320687049661"},
        {3, 10, "-1.59360955764472032645083682089834736009803175",
         "-1.59360955764472032637553042202329914037500116"},
        {1, 100, "-21.2077339382311186620036726680862949790597015",
         "-21.2077339382311186621909019964211445571115486"},
        {1, 1000003, "-190.8684148701717515556581160654427767671846",
         "-190.868414870171751556898834451250863393667249"},
    };
    // A few units of rounding in the 2^-113 or 2^-64 working precision.
    const Real tolerance = 16 * prof::epsilon;
    for (const auto& c : cases) {
        const Real x = static_cast<Real>(c.p) / c.q;  // correctly rounded
        const Real expected = readReal(prof::select(c.quad, c.ext));
        const Real got = s(bits, 0, x);
        EXPECT_LT(prof::rfabs(got - expected), tolerance * prof::rfabs(expected))
            << c.p << "/" << c.q << ": relative error "
            << static_cast<double>(prof::rfabs(got / expected - 1));
    }
}

TEST(SeriesS, NegativeAcrossTheInterval)
{
    const Real ulp = prof::epsilon;
    const Real edges[] = {RL(1e-30), ulp, RL(0.5) - ulp / 2, RL(0.5) + ulp, 1 - ulp / 2, 1 - ulp};
    for (const Real x : edges) EXPECT_LT(s(bits, 0, x), 0) << static_cast<double>(x);
    for (int k = 1; k < 256; ++k) {
        const Real x = static_cast<Real>(k) / 256;
        EXPECT_LT(s(bits, 0, x), 0) << k << "/256";
    }
}

TEST(SeriesS, SymmetricPointsSumTheSameSeries)
{
    // For x' >= 1/2 the difference x = 1 - x' is exact, so x and x' reach the
    // series with the same u and the same log u: the results agree exactly.
    const Real ulp = prof::epsilon;
    const Real upper[] = {RL(0.5), RL(0.5) + ulp, RL(0.7), RL(0.9), RL(0.99), 1 - RL(1e-6), 1 - ulp};
    for (const Real xp : upper) {
        const Real x = 1 - xp;
        EXPECT_EQ(s(bits, 0, x), s(bits, 0, xp)) << static_cast<double>(xp);
    }
}

TEST(SeriesS, TheSumKeepsTermsBelowHalfAnUlp)
{
    // Coefficients chosen so that, at u = 1/2 (y = 1/4), the first term is 1
    // and the next 32 are each just below half an ulp of 1: a sum from the
    // largest term keeps 1, a sum that keeps every term gives 1 + 32 tiny =
    // 1 + 2^-61 (ext), in both builds.  count = bits + 10, as s uses.
    const unsigned long count = bits + 10;
    std::vector<Real> c(count, 0);
    const Real tiny = prof::epsilon / 8;
    c[0] = 4;  // c_2 (1/4) = 1
    Real scale = 16;
    for (unsigned long m = 4; m <= 66; m += 2, scale *= 4) c[m - 2] = tiny * scale;  // c_m 4^(-m/2) = tiny
    const Real L = prof::rlog(RL(0.5));
    const Real got = evaluateSeries(c.data(), count, RL(0.5), L);

    const Real P = L * L;
    EXPECT_EQ(got, -((P + 4) + 4 * 32 * tiny));  // 4 ulps above P + 4, so exact
}

TEST(SeriesS, InitGivesTheRequestWhenTheTableHoldsIt)
{
    CaptureOutput cap;  // the table may announce itself here
    cap.start();
    prepareS(bits, 0);
    cap.stop();
    // Not the size of the table: the number of terms asked for.
    EXPECT_EQ(init(10, 0), 10u);
    EXPECT_EQ(init(bits + 10, 0), static_cast<unsigned long>(bits + 10));
    EXPECT_EQ(init(0, 0), 0u);
    // A request past the built-in table gets what the table holds (an even
    // count), on the way that loads it and on every later call alike.
    cap.start();
    const unsigned long past = init(builtInCoefficients + 5, 0);
    const unsigned long again = init(builtInCoefficients + 5, 0);
    cap.stop();
    EXPECT_EQ(past, builtInCoefficients);
    EXPECT_EQ(again, builtInCoefficients);
    EXPECT_EQ(init(builtInCoefficients - 1, 0), builtInCoefficients - 1);
}

// The first call in a process prints the table's set-up; the test runs in
// a freshly started copy of the test program, whose table is not built yet.
TEST(SeriesSDeathTest, InitialisationPrintsOncePerProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CaptureOutput cap;
            cap.start();
            s(bits, 0, RL(0.25));
            s(bits, 0, RL(0.75));
            s(bits - 20, 0, RL(0.125));  // fewer terms: the table is reused
            cap.stop();
            std::fprintf(stderr, "out[%s]err[%s]", cap.out().c_str(), cap.err().c_str());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        std::string("^out\\[loadTable\\(\\): initialize table\n"
                    "INFO: precomputed table allocated ") +
            std::to_string(runBits + 10) +
            " elements\n"
            "INFO: init\\(\\) time \\(seconds\\) = [0-9]+\\.[0-9]{6}\n\\]err\\[\\]$");
}

// Threads that call s at once before anything has built its table get the
// values of one thread calling it alone, and the table is built (and
// announced) once.
namespace {
void callFromManyThreadsAndExit()
{
    constexpr int threads = 8;
    constexpr int points = 2000;
    std::vector<std::vector<Real>> got(threads, std::vector<Real>(points));
    CaptureOutput cap;
    cap.start();
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&got, t] {
            for (int k = 0; k < points; ++k) got[t][k] = s(bits, 0, k + 1, points + 1);
        });
    for (std::thread& th : pool) th.join();
    cap.stop();
    bool same = true;
    for (int k = 0; k < points; ++k) {
        const Real alone = s(bits, 0, k + 1, points + 1);
        for (int t = 0; t < threads; ++t) same = same && got[t][k] == alone;
    }
    std::fprintf(stderr, "out[%s]%s", cap.out().c_str(), same ? "same" : "differ");
    std::exit(0);
}
}  // namespace

TEST(SeriesSDeathTest, FirstCallsFromManyThreadsBuildTheTableOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(callFromManyThreadsAndExit(), ::testing::ExitedWithCode(0),
                std::string("^out\\[loadTable\\(\\): initialize table\n"
                            "INFO: precomputed table allocated ") +
                    std::to_string(runBits + 10) +
                    " elements\n"
                    "INFO: init\\(\\) time \\(seconds\\) = [0-9]+\\.[0-9]{6}\n\\]same$");
}

// Asking for more terms than the built-in 1000 uses the 1000, warns and
// rebuilds the working table on every call.
TEST(SeriesSDeathTest, MoreThanTheTableWarnsOnEveryCall)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CaptureOutput cap;
            cap.start();
            const Real first = s(1000, 0, RL(0.5));
            const Real second = s(1000, 0, RL(0.5));
            cap.stop();
            // Exact value, mpmath as above: S(1/2) = -0.98442128430412589735865...
            const Real expected = readReal("-0.984421284304125897358650932739608759940802303");
            const Real tolerance = 16 * prof::epsilon;
            const bool close = prof::rfabs(first - expected) < tolerance && first == second;
            std::fprintf(stderr, "out[%s]err[%s]%s", cap.out().c_str(), cap.err().c_str(),
                         close ? "close" : "wrong");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        "^out\\[loadTable\\(\\): initialize table\n"
        "INFO: precomputed table allocated 1000 elements\n"
        "INFO: init\\(\\) time \\(seconds\\) = [0-9.]+\n"
        "INFO: precomputed table allocated 1000 elements\n"
        "INFO: init\\(\\) time \\(seconds\\) = [0-9.]+\n\\]"
        "err\\[WARNING: read only 1000 elements from table\\.txt \\(expected=1010\\)\n"
        "WARNING: read only 1000 elements from table\\.txt \\(expected=1010\\)\n\\]close$");
}
