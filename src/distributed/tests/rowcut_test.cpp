// The cut of the output's rows over the ranks, with each row's partner.
#include "distributed/rowcut.h"

#include <gtest/gtest.h>

#include <vector>

// The rows of each rank, worked out by hand: the leading rows in blocks,
// each with its partner (n1 - k1 or n1 - 1 - k1).
TEST(RowCut, EachRankHoldsItsLeadingRowsAndTheirPartners)
{
    const RowPairing none = RowPairing::none, mirror = RowPairing::mirror, twisted = RowPairing::twisted;
    const struct {
        int64_t n1;
        int parts;
        RowPairing pairing;
        std::vector<std::vector<int64_t>> rows;
    } cases[] = {
        {5, 2, none, {{0, 1}, {2, 3, 4}}},
        {7, 2, mirror, {{0, 1, 6}, {2, 3, 4, 5}}},    // leading 0..3
        {6, 2, mirror, {{0, 1, 5}, {2, 3, 4}}},       // 3 pairs with itself
        {7, 3, twisted, {{0, 6}, {1, 5}, {2, 3, 4}}},  // leading 0..3, 3 with itself
        {1, 3, mirror, {{}, {}, {0}}},
    };
    for (const auto& c : cases) {
        const RowCut cut(c.n1, c.parts, c.pairing);
        for (int r = 0; r < c.parts; ++r) {
            const std::vector<int64_t> got(cut.rows(r), cut.rows(r) + cut.size(r));
            EXPECT_EQ(got, c.rows[static_cast<size_t>(r)]) << c.n1 << " " << c.parts << " rank " << r;
            for (int64_t i = 0; i < cut.size(r); ++i) {
                EXPECT_EQ(cut.owner(cut.rows(r)[i]), r);
                EXPECT_EQ(cut.index(cut.rows(r)[i]), i);
            }
        }
    }
}
