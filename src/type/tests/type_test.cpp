#include "type/type.h"

#include "support/scratch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

// The library's conversion of a decimal text to Real (strtoflt128 /
// strtold), correctly rounded, is the reference for the nearest Real.
Real parse(const char* text) { return prof::parseReal(text, nullptr); }

// The fstr family: sign, integer digits, point, 28 decimals, padded right
// to 42 columns and cut at 127 characters.
const RealFormat fstrFamily =
    prof::select(RealFormat{"%+-#*.28Qf", 42, 128, false}, RealFormat{"%+-#*.28Lf", 42, 128, false});
std::string fstr(Real x) { return formatText(fstrFamily, x); }

// The family of the report's values: 30 decimals, in the quad build padded
// to 46 columns and left out from 512 characters on.
const RealFormat report =
    prof::select(RealFormat{"%-#*.30Qf", 46, 512, true}, RealFormat{"%32.30Lf", -1, longText, false});

}  // namespace

TEST(Constants, AreTheRealNearestToPiAndGamma)
{
    // 40 digits from mpmath (mp.dps = 50; print(mp.pi); print(mp.euler)).
    EXPECT_EQ(pi, parse("3.141592653589793238462643383279502884197"));
    EXPECT_EQ(Eulergamma, parse("0.5772156649015328606065120900824024310422"));
    // Not the binary64 values widened: those are wrong beyond 16 digits.
    EXPECT_NE(pi, static_cast<Real>(3.141592653589793));
    EXPECT_NE(Eulergamma, static_cast<Real>(0.5772156649015329));
}

TEST(NumberText, FstrSignPointAndPadding)
{
    const struct {
        Real x;
        std::string text;
    } cases[] = {
        {RL(0.5), "+0.5" + std::string(27, '0') + std::string(11, ' ')},
        {RL(-2.0), "-2." + std::string(28, '0') + std::string(11, ' ')},
        // 12 integer digits fill the 42 columns exactly, 13 overflow them.
        {RL(123456789012.0), "+123456789012." + std::string(28, '0')},
        {RL(1234567890123.0), "+1234567890123." + std::string(28, '0')},
    };
    for (const auto& c : cases) EXPECT_EQ(fstr(c.x), c.text);
}

TEST(NumberText, FstrCutsAt127Characters)
{
    // 1e200 has 201 integer digits: the cut keeps the sign and 126 of them
    // (the first 16 are those of 10^200 in either build).
    const std::string text = fstr(RL(1e200));
    EXPECT_EQ(text.size(), 127u);
    EXPECT_EQ(text.substr(0, 17), "+1" + std::string(15, '0'));
}

// Threads formatting at the same time each get the text of their own
// value, as one thread alone would.
TEST(NumberText, TextsFromManyThreadsAtOnce)
{
    constexpr int threads = 8, values = 4000;
    std::vector<int> wrong(threads, 0);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&wrong, t] {
            for (int k = 0; k < values; ++k) {
                const int v = t * values + k;
                const Real x = static_cast<Real>(v) + RL(0.5);
                char digits[32];
                std::snprintf(digits, sizeof digits, "%d.5000", v);
                if (fstr(x).rfind(std::string("+") + digits, 0) != 0) ++wrong[t];
                if (formatText(report, x).rfind(digits, 0) != 0) ++wrong[t];
            }
        });
    for (std::thread& th : pool) th.join();
    for (int t = 0; t < threads; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

TEST(NumberText, HeadlineFamilyLeavesOutTooLongTextOnlyInQuad)
{
    // The largest Real: left out in the quad build (its text would need
    // some 4930 digits); LDBL_MAX = 1.18973149535723176502e+4932 in the
    // extended build, 4933 integer digits, the point and 30 decimals.
    const std::string text = formatText(report, prof::realMax);
    EXPECT_EQ(text.size(), prof::select(std::size_t{0}, std::size_t{4933 + 1 + 30}));
    EXPECT_EQ(text.substr(0, 20), prof::select(std::string(), std::string("11897314953572317650")));
    // 1.5 with 30 decimals, padded to 46 columns in the quad build.
    EXPECT_EQ(formatText(report, RL(1.5)), "1.5" + std::string(29, '0') + std::string(prof::select(14, 0), ' '));
}

TEST(Timing, PrintTime)
{
    const struct {
        double start, end;
        const char* title;
        std::string out;
    } cases[] = {
        {0, 75250000, "T", "T\n1.000000 min. 15.000000 sec. 250.000000 millisec. \n\n"},
        {5, 5, "Equal", "Equal\n0.000000 min. 0.000000 sec. 0.000000 millisec. \n\n"},
        {1, 60000000, "Almost", "Almost\n0.000000 min. 59.000000 sec. 999.999000 millisec. \n\n"},
        {0, 0, "Ends in newline\n", "Ends in newline\n\n0.000000 min. 0.000000 sec. 0.000000 millisec. \n\n"},
    };
    for (const auto& c : cases) {
        CaptureOutput cap;
        cap.start();
        print_time(c.title, c.start, c.end);
        cap.stop();
        EXPECT_EQ(cap.out(), c.out) << c.title;
    }
}

TEST(Profile, SineCosinePairIsTheSineAndTheCosine)
{
    // The twiddle factors take both from one call; they must be the very
    // values the two separate functions give, bit for bit.
    const Real delta = pi / 100003;
    Real theta = 0;
    for (int m = 0; m < 100003; ++m, theta += delta) {
        Real s, c;
        prof::rsincos(theta, &s, &c);
        ASSERT_EQ(s, prof::rsin(theta)) << m;
        ASSERT_EQ(c, prof::rcos(theta)) << m;
    }
}
