// Per-block sums and extremes of a distributed transform's output, folded
// in one global block order: the bits of the fold on one process.
#include "distributed/orderedfold.h"

#include "arith/dword.h"
#include "distributed/distributedsplit.h"
#include "fft/splittransform.h"
#include "fftarrays.h"
#include "mpi_world.h"
#include "results/scan.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cstring>
#include <memory>
#include <vector>

using fftarrays::Array;

namespace {

// The fold of a scan in small: a compensated sum of the real parts, the
// extremes of |X|^2 with their indexes, and a record of the order in which
// the blocks came (a different order gives a different number).
struct Fold {
    CompensatedSum sum;
    Extremes extremes{1e300};
    uint64_t order = 0;
    int64_t blocks = 0;
};

// One block: X[k1 + n1 k2] for k2 in [k2First, k2End) of row k1, the
// element at(k) for each k.
template <class At>
void foldBlock(Fold& f, int64_t block, int64_t k1, int64_t k2First, int64_t k2End, int64_t n1, At at)
{
    CompensatedSum part;
    Extremes e(1e300);
    for (int64_t k2 = k2First; k2 < k2End; ++k2) {
        const int64_t k = k1 + n1 * k2;
        const Complex& x = at(k);
        part.add(x[0]);
        e.update(x[0] * x[0] + x[1] * x[1], static_cast<long>(k));
    }
    f.sum.merge(part);
    if (e.min < f.extremes.min) f.extremes.min = e.min, f.extremes.kmin = e.kmin;
    if (e.max > f.extremes.max) f.extremes.max = e.max, f.extremes.kmax = e.kmax;
    f.order = f.order * 1000003u + static_cast<uint64_t>(block);
    ++f.blocks;
}

constexpr int64_t blockLength = 64;

// The blocks of rows [first, end), row by row, in k2 segments.
template <class At>
void foldRows(Fold& f, int64_t first, int64_t end, int64_t n1, int64_t n2, At at)
{
    const int64_t perRow = (n2 + blockLength - 1) / blockLength;
    for (int64_t k1 = first; k1 < end; ++k1)
        for (int64_t b = 0; b < perRow; ++b)
            foldBlock(f, k1 * perRow + b, k1, b * blockLength, std::min(n2, (b + 1) * blockLength), n1, at);
}

}  // namespace

TEST(FoldInRankOrder, GivesTheOneProcessFold)
{
    const Communicator& comm = world();
    for (int64_t n : {int64_t{4913}, int64_t{50001}}) {
        Array x(n), whole(n);
        fftarrays::fillInput(x.data, n, 0x9E3779B97F4A7C15ull);
        std::unique_ptr<SplitTransform> split;
        ASSERT_TRUE(SplitTransform::make(n, omp_get_max_threads(), &split).ok());
        split->execute(x.data, whole.data);
        std::unique_ptr<DistributedSplitTransform> t;
        ASSERT_TRUE(DistributedSplitTransform::make(comm, n, omp_get_max_threads(), &t).ok());
        const int64_t n1 = t->n1(), n2 = t->n2();
        const int r = comm.rank();

        Fold expected;
        foldRows(expected, 0, n1, n1, n2, [&](int64_t k) -> const Complex& { return whole.data[k]; });

        // This rank's share of the same output (its rows), made by the
        // transform over the ranks.
        Array share(t->shareElements());
        for (int64_t j2 = t->columns().begin(r); j2 < t->columns().end(r); ++j2)
            for (int64_t j1 = 0; j1 < n1; ++j1)
                std::memcpy(share.data[t->inputPosition(j1 * n2 + j2)], x.data[j1 * n2 + j2], sizeof(Complex));
        ASSERT_TRUE(t->execute(share.data).ok());
        std::vector<Fold> state(1);
        const Status s = foldInRankOrder(comm, state, [&](std::vector<Fold>& f) {
            foldRows(f[0], t->rows().leadBegin(r), t->rows().leadEnd(r), n1, n2,
                     [&](int64_t k) -> const Complex& { return share.data[t->outputPosition(k)]; });
        });
        ASSERT_TRUE(s.ok());
        const Fold& got = state[0];
        EXPECT_EQ(got.blocks, expected.blocks) << n;
        EXPECT_EQ(got.order, expected.order) << n;
        EXPECT_TRUE(got.sum.sum == expected.sum.sum && got.sum.err == expected.sum.err) << n;
        EXPECT_TRUE(got.extremes.min == expected.extremes.min && got.extremes.max == expected.extremes.max) << n;
        EXPECT_EQ(got.extremes.kmin, expected.extremes.kmin) << n;
        EXPECT_EQ(got.extremes.kmax, expected.extremes.kmax) << n;
    }
}
