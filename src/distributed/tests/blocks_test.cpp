// The cut of an index range into the ranks' parts.
#include "distributed/blocks.h"

#include <gtest/gtest.h>

#include <vector>

// Part bounds worked out by hand from begin(r) = unit floor(r U / P).
TEST(Blocks, BoundsFromWholeUnits)
{
    const struct {
        int64_t count;
        int parts;
        int64_t unit;
        std::vector<int64_t> begins;  // begin(0) .. begin(P)
    } cases[] = {
        {50, 4, 1, {0, 12, 25, 37, 50}},
        {103, 3, 16, {0, 32, 64, 103}},  // U = 7: 0, 2, 4, 7 units; the last part's last unit short
        {40, 3, 16, {0, 16, 32, 40}},
        {5, 4, 1, {0, 1, 2, 3, 5}},
        {2, 4, 1, {0, 0, 1, 1, 2}},      // empty parts
        {1, 3, 1, {0, 0, 0, 1}},         // one row: the last rank holds it
        {0, 2, 16, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        const Blocks b(c.count, c.parts, c.unit);
        for (int r = 0; r <= c.parts; ++r) EXPECT_EQ(b.begin(r), c.begins[static_cast<size_t>(r)]) << c.count << " " << r;
    }
}

// Over many cuts: the parts tile the range in order, every part but the
// last holds whole units and as many as the others within one, and owner
// finds the part of every index.
TEST(Blocks, PartsTileTheRangeAndOwnerFindsThem)
{
    for (int64_t unit : {1, 3, 16})
        for (int parts = 1; parts <= 5; ++parts)
            for (int64_t count = 0; count <= 90; ++count) {
                const Blocks b(count, parts, unit);
                const int64_t units = (count + unit - 1) / unit;
                ASSERT_EQ(b.begin(0), 0);
                ASSERT_EQ(b.end(parts - 1), count);
                int64_t largest = 0;
                for (int r = 0; r < parts; ++r) {
                    ASSERT_LE(b.begin(r), b.end(r)) << count;
                    largest = std::max(largest, b.size(r));
                    if (r + 1 < parts) {
                        ASSERT_EQ(b.size(r) % unit, 0) << count << " " << parts << " " << unit;
                        const int64_t held = b.size(r) / unit;
                        // floor or ceil of U / P, unless the range ran out first.
                        if (b.end(r) < count) {
                            ASSERT_TRUE(held == units / parts || held == (units + parts - 1) / parts);
                        }
                    }
                    for (int64_t i = b.begin(r); i < b.end(r); ++i) ASSERT_EQ(b.owner(i), r) << count << " " << i;
                }
                EXPECT_EQ(b.largest(), largest);
            }
}
