#include "special/table.h"

#include "type/type.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace {

// c_2 ... c_1001 to 62 or more significant digits, computed by PARI/GP
// (zeta and zetahurwitz(m, 1, 1) for zeta'(m)); see reference_coefficients.gp.
const char* const reference[] = {
#include "special/tests/coefficients_gp.inc"
};

std::vector<Real> builtIn()
{
    std::vector<Real> t(1000);
    loadTable(t.data(), 1000);
    return t;
}

}  // namespace

TEST(BuiltInTable, EveryEntryIsTheCoefficientRoundedToReal)
{
    ASSERT_EQ(std::size(reference), 1000u);
    const std::vector<Real> t = builtIn();
    for (int i = 0; i < 1000; ++i) {
        // The C library converts decimal text with correct rounding, so the
        // reference read into Real (or double) is the value of that type
        // nearest to c_{i+2}, up to the reference's own 1e-62 relative error.
        const Real nearest = prof::parseReal(reference[i], nullptr);
        EXPECT_EQ(t[i], nearest) << "c_" << i + 2;
        EXPECT_EQ(static_cast<double>(t[i]), std::strtod(reference[i], nullptr)) << "c_" << i + 2;
    }
}

TEST(BuiltInTable, RoundsToThePublishedBinary64Values)
{
    const struct {
        int index;
        double stored;
    } rows[] = {
        {0, 0x1.6a2e7924f641cp-2},   {1, 0x1.11e9bbcb3829dp-1},   {2, 0x1.ea543f0ae1e54p-2},
        {3, 0x1.b49212c02d42fp-2},   {4, 0x1.8a40fc65703eap-2},   {10, 0x1.01beb7badd38ap-2},
        {100, 0x1.a169ad38236d2p-5}, {500, 0x1.bb87fa3c42250p-7}, {998, 0x1.ea809592ecfdep-8},
        {999, 0x1.ea13e6ce716ddp-8},
    };
    const std::vector<Real> t = builtIn();
    for (const auto& r : rows) EXPECT_EQ(static_cast<double>(t[r.index]), r.stored) << "entry " << r.index;
}

TEST(BuiltInTable, LoadTableCopiesTheSmallestOfRequestAndTable)
{
    const std::vector<Real> t = builtIn();
    std::vector<Real> dest(1500, RL(-1.0));

    const struct {
        unsigned long count, expected;
    } cases[] = {
        {0, 0},        // nothing asked for
        {3, 3},        // the request limits
        {1500, 1000},  // the table itself limits
    };
    for (const auto& c : cases) {
        std::fill(dest.begin(), dest.end(), RL(-1.0));
        EXPECT_EQ(loadTable(dest.data(), c.count), c.expected);
        for (unsigned long i = 0; i < c.expected; ++i) ASSERT_EQ(dest[i], t[i]);
        EXPECT_EQ(dest[c.expected], RL(-1.0)) << "copied past " << c.expected;
    }
}
