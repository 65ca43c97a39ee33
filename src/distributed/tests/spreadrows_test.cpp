// Rows spread over all the ranks against the run's transform on one
// process: the same bits, every output on one rank at a place of its own,
// with its conjugate partner beside it.
#include "distributed/spreadrows.h"

#include "fft/splittransform.h"
#include "fftarrays.h"
#include "mpi_world.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using fftarrays::Array;

namespace {

// The conjugate partner of output element k under a pairing.
int64_t partnerOf(int64_t k, int64_t n, RowPairing pairing)
{
    return pairing == RowPairing::mirror ? (n - k) % n : pairing == RowPairing::twisted ? n - 1 - k : k;
}

}  // namespace

// Where the rows go over the ranks: rows of a prime, or a prime n, longer
// than a rank takes whole, by Rader's transform of p - 1 with a split.
// Not: a split; rows taken whole (up to the limit); a zero-padded row
// (131101: 131100 = 2^2 3 5^2 19 23); rows that are short transforms
// (26227 in 5 x 26227, below 2^17); a length below 2^17 (one short
// transform).
TEST(SpreadRowsTransform, TakesLongRowsByRaderOfASplit)
{
    const int64_t limit = 4096;
    struct Case {
        int64_t n, longest;
        bool takes;
    };
    const Case cases[] = {
        {2 * 131221, limit, true},   {137201, limit, true},       {2 * 131221, 131221, false},
        {2 * 131221, int64_t{1} << 24, false},                      {2 * 131101, limit, false},
        {5 * 26227, limit, false},  {5045, 1, false},             {21 * 2381, limit, false},
    };
    for (const Case& c : cases) EXPECT_EQ(SpreadRowsTransform::takes(c.n, c.longest), c.takes) << c.n;
}

// n = 2 x 131221 (two rows of the prime 131221, each Rader's through a
// transform of 131220 = 2^2 3^8 5) and the prime n = 137201 (137200 =
// 2^4 5^2 7^3), as the run's transform of the whole length made alone
// takes them.  For either pairing, on 1 and 3 threads a rank, the second
// time with the rows' transform made for the first.
TEST(SpreadRowsTransform, SameBitsAsTheRunsTransformWithPairsTogether)
{
    const Communicator& comm = world();
    const int r = comm.rank();
    const int saved = omp_get_max_threads();
    for (const int64_t n : {int64_t{2 * 131221}, int64_t{137201}}) {
        Array x(n), expected(n);
        fftarrays::fillInput(x.data, n, 0x94D049BB133111EBull + static_cast<uint64_t>(n));
        {
            std::unique_ptr<SplitTransform> one;
            ASSERT_TRUE(SplitTransform::make(n, saved, &one, true, SplitTransform::longPrimeRow, true).ok());
            one->execute(x.data, expected.data);
        }
        std::shared_ptr<const DistributedRader> rows;
        for (const auto& [threads, pairing] : {std::pair{1, RowPairing::twisted}, std::pair{3, RowPairing::mirror}}) {
            omp_set_num_threads(threads);
            std::unique_ptr<SpreadRowsTransform> t;
            ASSERT_TRUE(SpreadRowsTransform::make(comm, n, threads, pairing, &rows, &t).ok());
            ASSERT_EQ(t->n(), n);
            const int64_t n1 = t->n1(), n2 = t->n2(), length = t->shareElements();
            EXPECT_EQ(length, SpreadRowsTransform::shareElements(n, comm.size(), r));
            // Unfilled positions are NaN: an element read from one would show.
            Array share(length);
            const Real nan = std::numeric_limits<Real>::quiet_NaN();
            for (int64_t i = 0; i < length; ++i) share.data[i][0] = share.data[i][1] = nan;
            for (int64_t j2 = t->columns().begin(r); j2 < t->columns().end(r); ++j2)
                for (int64_t j1 = 0; j1 < n1; ++j1)
                    std::memcpy(share.data[t->inputPosition(j1 * n2 + j2)], x.data[j1 * n2 + j2], sizeof(Complex));
            ASSERT_TRUE(t->execute(share.data).ok());
            std::vector<int> taken(static_cast<std::size_t>(length), 0);
            int64_t held = 0, visited = 0, stray = 0, differ = 0, partnerElsewhere = 0, outside = 0, twice = 0;
            for (int64_t k = 0; k < n; ++k) {
                if (t->outputOwner(k) != r) continue;
                ++held;
                partnerElsewhere += t->outputOwner(partnerOf(k, n, pairing)) != r;
                const int64_t at = t->outputPosition(k);
                if (at < 0 || at >= length) {
                    ++outside;
                    continue;
                }
                twice += taken[static_cast<std::size_t>(at)]++ > 0;
                const Complex& got = share.data[at];
                differ += !(got[0] == expected.data[k][0] && got[1] == expected.data[k][1]);
            }
            std::vector<char> seen(static_cast<std::size_t>(n), 0);
            t->forEachOutput(1000, [&](int64_t k) { seen[static_cast<std::size_t>(k)] = 1; });
            for (int64_t k = 0; k < n; ++k)
                if (seen[static_cast<std::size_t>(k)]) {
                    ++visited;
                    stray += t->outputOwner(k) != r;
                }
            const std::string way = "n = " + std::to_string(n) + ", " + std::to_string(threads) + " threads, rank " +
                                    std::to_string(r) + " of " + std::to_string(comm.size());
            EXPECT_EQ(differ, 0) << way;
            EXPECT_EQ(partnerElsewhere, 0) << way;
            EXPECT_EQ(outside + twice, 0) << way;
            EXPECT_EQ(visited, held) << way;
            EXPECT_EQ(stray, 0) << way;
            int64_t total = 0;
            MPI_Allreduce(&held, &total, 1, MPI_INT64_T, MPI_SUM, comm.comm());
            EXPECT_EQ(total, n) << way;
            // The runs of outputs, by k and along each row, hold one rank's
            // outputs each, and are few: at most four a rank a row, the
            // blocks' ends in either half and the single outputs of row 0
            // mirrored where its class and the others' part.
            int64_t runs = 0, wrong = 0;
            for (int64_t k = 0, end = 0; k < n; k = end, ++runs) {
                const int s = t->outputOwner(k, &end);
                ASSERT_GT(end, k) << way;
                for (int64_t i = k; i < std::min(end, n); ++i) wrong += t->outputOwner(i) != s;
            }
            EXPECT_LE(runs, 4 * comm.size() * n1) << way;
            for (int64_t k1 = 0; k1 < n1; ++k1)
                for (int64_t k2 = 0, end = 0; k2 < n2; k2 = end, ++runs) {
                    const int s = t->rowOwner(k1, k2, &end);
                    ASSERT_GT(end, k2) << way;
                    ASSERT_LE(end, n2) << way;
                    for (int64_t i = k2; i < end; ++i) wrong += t->outputOwner(k1 + n1 * i) != s;
                }
            EXPECT_EQ(wrong, 0) << way;
        }
    }
    omp_set_num_threads(saved);
}
