// How a steps argument selects the step keywords.
#include "run/steps.h"

#include <gtest/gtest.h>

TEST(Keywords, SubstringAnywhereIgnoringCase)
{
    const struct {
        const char* keyword;
        const char* steps;
        int present;
    } cases[] = {
        {"COMPUTE", "compute", 1},
        {"MKLGODD", "ODDRESULTMKLGODD", 1},
        {"ODDRESULT", "MKLGODD,ODDRESULT", 1},
        {"INV", "INVERSE", 1},     // a longer word selects the keyword in it
        {"ALL", "allocate", 1},
        {"ALL", "nothing", 0},
        {"SNORM", "NORMS", 0},
        {"IS", "ILGODD,IAK", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(dostep(c.keyword, c.steps), c.present) << c.keyword << " in " << c.steps;
}
