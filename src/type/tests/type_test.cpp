#include "type/type.h"

#include "support/scratch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The library's conversion of a decimal text to Real (strtoflt128 /
// sscanf "%Lf"), correctly rounded, is the reference for the nearest Real.
Real parse(const char* text)
{
    Real x = 0;
    readf(text, &x);
    return x;
}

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
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(fstr(c.x)), c.text);
        EXPECT_EQ(fstr(c.x), fbuf);
    }
}

TEST(NumberText, FstrCutsAt127Characters)
{
    EXPECT_EQ(std::string(fstr(RL(1e200))).size(), 127u);
}

TEST(NumberText, ReadfWithoutANumber)
{
    Real x = RL(7.0);
    EXPECT_EQ(readf("no number", &x), 1);
    // The quad build stores 0, the ext build keeps what was there.
    EXPECT_EQ(x, prof::isQuad ? RL(0.0) : RL(7.0));
    EXPECT_EQ(readf("-1.25", &x), 1);
    EXPECT_EQ(x, RL(-1.25));
}

TEST(NumberText, HeadlineFamilyLeavesOutTooLongTextOnlyInQuad)
{
    const char* text = realText(prof::reportFormat, prof::realMax);
    if (prof::isQuad) {
        EXPECT_EQ(text, nullptr);
    } else {
        ASSERT_NE(text, nullptr);
        EXPECT_GT(std::string(text).size(), 4900u);
    }
    ASSERT_NE(realText(prof::reportFormat, RL(1.5)), nullptr);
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
