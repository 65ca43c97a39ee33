// The quad build's printer of one binary128 value: sign, point and 30
// decimals, left-justified in 92 columns, or an error line for a text of
// 512 characters or more.
#include "precision/profile.h"

#include "support/scratch.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string printed(Real x)
{
    CaptureOutput cap;
    cap.start();
    printFloat128(x);
    cap.stop();
    return cap.out();
}

}  // namespace

TEST(PrintFloat128, PadsTo92ColumnsAndRefusesTextsOf512Characters)
{
    EXPECT_EQ(printed(RL(1.5)), "+1.5" + std::string(29, '0') + std::string(92 - 33, ' ') + "\n");
    EXPECT_EQ(printed(RL(-0.25)), "-0.25" + std::string(28, '0') + std::string(92 - 33, ' ') + "\n");
    // 2e478 has 479 integer digits: sign, digits, point and 30 decimals
    // make 511 characters, the most that fit; 2e479 makes 512.
    const std::string longest = printed(RL(2e478));
    EXPECT_EQ(longest.size(), 512u);
    // mpmath, mp.prec = 113: mpf('2e478') = 2.0000000000000000000000000000000000389e478.
    EXPECT_EQ(longest.substr(0, 37), "+2" + std::string(34, '0') + "3");
    EXPECT_EQ(longest.substr(longest.size() - 32), "." + std::string(30, '0') + "\n");
    EXPECT_EQ(printed(RL(2e479)), "--error--: n = 512\n");
    // FLT128_MAX = 1.18973e4932 has 4933 integer digits (mpmath:
    // len(str(int((2 - 2**-112) * 2**16383)))).
    EXPECT_EQ(printed(prof::realMax), "--error--: n = 4965\n");
}
