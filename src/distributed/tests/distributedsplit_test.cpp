// The transform over the ranks against the transform on one process: the
// same bits, for every rank count and thread count.
#include "distributed/distributedsplit.h"

#include "fft/splittransform.h"
#include "fftarrays.h"
#include "mpi_world.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cstring>
#include <string>
#include <vector>
#include <limits>
#include <memory>
#include <utility>

using fftarrays::Array;

namespace {

// The whole transform of x on this process, as the run's memory mode
// takes it: the split where n has one; for any other n the transform
// made alone (SplitTransform::make, as mksplit makes it) where it takes n,
// and FFTW's plan of the whole length (FFTW_ESTIMATE, as mkplan) where
// not.
void transformHere(const Complex* x, Complex* out, int64_t n)
{
    if (SplitTransform::takes(n)) {
        const bool alone = !SplitTransform::splitFactor(n);
        std::unique_ptr<SplitTransform> t;
        ASSERT_TRUE(SplitTransform::make(n, omp_get_max_threads(), &t, alone, SplitTransform::longPrimeRow, alone).ok());
        t->execute(x, out);
    } else {
        Array in(n);
        std::memcpy(in.data, x, sizeof(Complex) * static_cast<size_t>(n));
        X(iodim64) dim{n, 1, 1};
        X(iodim64) loop{1, 1, 1};
        Plan plan = X(plan_guru64_dft)(1, &dim, 1, &loop, in.data, out, FFTW_FORWARD, FFTW_ESTIMATE);
        ASSERT_NE(plan, nullptr);
        X(execute)(plan);
        X(destroy_plan)(plan);
    }
}

// Transforms x over the ranks, the input given by columns or (byRows) by
// rows; counts the output elements this rank holds, those of them whose
// bits differ from expected's, and those whose partner it does not hold.
struct Way {
    int threads;
    bool byRows;
    int64_t exchangeBuffer;
    RowPairing pairing;
};

// The conjugate partner of output element k under a pairing.
int64_t partnerOf(int64_t k, int64_t n, RowPairing pairing)
{
    return pairing == RowPairing::mirror ? (n - k) % n : pairing == RowPairing::twisted ? n - 1 - k : k;
}

void transformOverRanks(const Complex* x, const Complex* expected, int64_t n, const Way& way, int64_t* held,
                        int64_t* differ, int64_t* partnerElsewhere)
{
    const Communicator& comm = world();
    const bool byRows = way.byRows;
    std::unique_ptr<DistributedSplitTransform> t;
    ASSERT_TRUE(DistributedSplitTransform::make(comm, n, omp_get_max_threads(), &t, way.pairing, way.exchangeBuffer).ok());
    ASSERT_EQ(t->n(), n);
    Array share(t->shareElements());
    // Unfilled positions are NaN: an element read from one would show.
    for (int64_t i = 0; i < t->shareElements(); ++i)
        share.data[i][0] = share.data[i][1] = std::numeric_limits<Real>::quiet_NaN();
    const int r = comm.rank();
    const int64_t n1 = t->n1(), n2 = t->n2();
    if (byRows) {
        for (int64_t i = 0; i < t->rows().size(r); ++i)
            for (int64_t j = t->rows().rows(r)[i] * n2, end = j + n2; j < end; ++j)
                std::memcpy(share.data[t->inputByRowsPosition(j)], x[j], sizeof(Complex));
        ASSERT_TRUE(t->executeFromRows(share.data).ok());
    } else {
        for (int64_t j2 = t->columns().begin(r); j2 < t->columns().end(r); ++j2)
            for (int64_t j1 = 0; j1 < n1; ++j1) {
                const int64_t j = j1 * n2 + j2;
                std::memcpy(share.data[t->inputPosition(j)], x[j], sizeof(Complex));
            }
        ASSERT_TRUE(t->execute(share.data).ok());
    }
    *held = *differ = *partnerElsewhere = 0;
    for (int64_t k = 0; k < n; ++k) {
        if (t->rows().owner(k % n1) != r) continue;
        ++*held;
        *partnerElsewhere += t->rows().owner(partnerOf(k, n, way.pairing) % n1) != r;
        const Complex& got = share.data[t->outputPosition(k)];
        if (!(got[0] == expected[k][0] && got[1] == expected[k][1])) ++*differ;
    }
}

// The transform of x over the ranks, each of these ways, has the bits of
// expected, with every output on exactly one rank and, with a pairing,
// its partner there too.
void expectSameBitsEachWay(const Complex* x, const Complex* expected, int64_t n, const std::vector<Way>& ways)
{
    const Communicator& comm = world();
    const int saved = omp_get_max_threads();
    for (const Way& way : ways) {
        omp_set_num_threads(way.threads);
        int64_t held = 0, differ = 0, partnerElsewhere = 0;
        transformOverRanks(x, expected, n, way, &held, &differ, &partnerElsewhere);
        EXPECT_EQ(differ, 0) << "n = " << n << ", " << way.threads << " threads, "
                             << (way.byRows ? "by rows" : "by columns") << ", buffer " << way.exchangeBuffer
                             << ", pairing " << static_cast<int>(way.pairing) << ", rank " << comm.rank();
        EXPECT_EQ(partnerElsewhere, 0) << "n = " << n << ", pairing " << static_cast<int>(way.pairing);
        int64_t total = 0;
        MPI_Allreduce(&held, &total, 1, MPI_INT64_T, MPI_SUM, comm.comm());
        EXPECT_EQ(total, n) << n;
    }
    omp_set_num_threads(saved);
}

}  // namespace

// n without a split (1000: shorter than the shortest split; 1009: a prime),
// and with one: 64 x 64, 17 x 289
// (Rader's columns, 17 rows over up to 4 ranks, a short last batch of
// columns), 21 x 2381 (Rader's rows).  On 1 and 3 threads a rank, from
// the input by columns and by rows, with a transpose in one round or in
// many (chunks of 13 elements: each tile's last one short), and with the
// rows cut so that every element's partner of either pairing is on its
// rank.
TEST(DistributedSplitTransform, SameBitsAsOneProcess)
{
    const Communicator& comm = world();
    for (int64_t n : {int64_t{1000}, int64_t{1009}, int64_t{4096}, int64_t{4913}, int64_t{50001}}) {
        Array x(n), expected(n);
        fftarrays::fillInput(x.data, n, 0x2545F4914F6CDD1Dull + static_cast<uint64_t>(n));
        transformHere(x.data, expected.data, n);
        const int64_t oneRound = SlotExchange::bufferElements, manyRounds = 13 * comm.size();
        const RowPairing none = RowPairing::none, mirror = RowPairing::mirror, twisted = RowPairing::twisted;
        expectSameBitsEachWay(x.data, expected.data, n,
                              {Way{1, false, oneRound, none}, Way{3, false, oneRound, none},
                               Way{3, true, manyRounds, none}, Way{2, false, oneRound, mirror},
                               Way{2, true, manyRounds, twisted}});
    }
}

// n without a split, cut as the run's transform cuts it, ranks without a
// row among them: one row of 504 = 2^3 3^2 7, of the prime 509 (each the
// run's transform of the whole length: FFTW's plan, or one short
// transform where that plan would take Bluestein's algorithm) and of
// 5045 = 5 1009 (one short transform), on one rank while the others hold
// columns of one element; the rows of a prime, 5 of the
// prime 26227 (131135, short transforms on one thread each; over 4 ranks
// one rank holds no row) and 2 of 131221 (each row in turn on all the
// threads through Rader's algorithm by a transform of 131220 = 2^2 3^8 5,
// as the one row of a prime n from 2^17 on goes).  The short ones by
// columns and by rows, in one round or many, for either pairing; the long
// ones, whose plans measure their gains (slow in binary128's emulated
// arithmetic), fewer ways.
TEST(DistributedSplitTransform, WithoutASplitSameBitsAsTheRunsTransform)
{
    const Communicator& comm = world();
    const Way columns{1, false, SlotExchange::bufferElements, RowPairing::none},
        manyRounds{3, false, 13 * comm.size(), RowPairing::mirror},
        byRows{2, true, SlotExchange::bufferElements, RowPairing::twisted};
    struct Case {
        int64_t n;
        std::vector<Way> ways;
    };
    const Case cases[] = {{504, {columns, manyRounds, byRows}},  {509, {columns, manyRounds, byRows}},
                          {5045, {columns, manyRounds, byRows}}, {131135, {manyRounds, byRows}},
                          {2 * 131221, {manyRounds}}};
    for (const Case& c : cases) {
        const int64_t n = c.n;
        ASSERT_EQ(SplitTransform::splitFactor(n), 0) << n;
        Array x(n), expected(n);
        fftarrays::fillInput(x.data, n, 0xD1B54A32D192ED03ull + static_cast<uint64_t>(n));
        transformHere(x.data, expected.data, n);
        expectSameBitsEachWay(x.data, expected.data, n, c.ways);
    }
}

// Rows of a prime longer than a rank takes whole (here above 2^17) that
// Rader's algorithm takes by a transform of p - 1 (131221) are refused on
// every rank, before any plan, with a message that names the row and the
// limit.  Rows up to the limit, and zero-padded ones (131101) above it,
// are taken whole.
TEST(DistributedSplitTransform, RowsLongerThanARankTakesWholeAreRefused)
{
    const Communicator& comm = world();
    const int64_t limit = int64_t{1} << 17, byRader = 2 * 131221, padded = 2 * 131101;
    std::unique_ptr<DistributedSplitTransform> t;
    const Status refused = DistributedSplitTransform::make(comm, byRader, omp_get_max_threads(), &t, RowPairing::none,
                                                           SlotExchange::bufferElements, SplitTransform::longPrimeRow, limit);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(t, nullptr);
    EXPECT_NE(refused.message().find("rows of the prime 131221, longer than the 131072 elements"), std::string::npos)
        << refused.message();
    EXPECT_TRUE(DistributedSplitTransform::wholeRowsFit(byRader, SplitTransform::longPrimeRow, 131221).ok());
    EXPECT_TRUE(DistributedSplitTransform::wholeRowsFit(padded, SplitTransform::longPrimeRow, limit).ok());
    EXPECT_TRUE(DistributedSplitTransform::wholeRowsFit(byRader).ok());
}

// A prime long side whose rows go through Rader's transform of the
// in-place split (PrimeRows, taken here above 4096 instead of 2^16):
// n = 16 x 4111, 4110 = 2 3 5 137 with no Rader kernel of its own and a
// split of 4110 = 30 x 137.  The output has the bits of the in-place split
// on one process, element X[k1 + 16 k2] at its place k1 n2 + k2, for either
// pairing and on 1 and 3 threads.  Also with 17 columns, a length Rader's
// algorithm takes with scratch of its own: a thread's scratch lies past its
// gathered columns (the prime rows keep no rows in the buffer).
TEST(DistributedSplitTransform, LongPrimeRowsAsTheInPlaceSplit)
{
    const Communicator& comm = world();
    for (const int64_t columns : {16, 17}) {
        const int64_t n = columns * 4111, above = 4096;
        ASSERT_TRUE(SplitTransform::longSideByRader(n, above));
        Array x(n), expected(n);
        fftarrays::fillInput(x.data, n, 0x9E3779B97F4A7C15ull);
        std::memcpy(expected.data, x.data, sizeof(Complex) * static_cast<size_t>(n));
        std::unique_ptr<SplitTransform> split;
        ASSERT_TRUE(SplitTransform::make(n, omp_get_max_threads(), &split, true, above).ok());
        ASSERT_TRUE(split->primeRows());
        split->executeInPlace(expected.data);
        const int saved = omp_get_max_threads();
        for (const auto& [threads, pairing] : {std::pair{1, RowPairing::twisted}, std::pair{3, RowPairing::mirror}}) {
            omp_set_num_threads(threads);
            std::unique_ptr<DistributedSplitTransform> t;
            ASSERT_TRUE(DistributedSplitTransform::make(comm, n, omp_get_max_threads(), &t, pairing, SlotExchange::bufferElements, above).ok());
            Array share(t->shareElements());
            const int r = comm.rank();
            const int64_t n1 = t->n1(), n2 = t->n2();
            ASSERT_EQ(n1, columns);
            for (int64_t j2 = t->columns().begin(r); j2 < t->columns().end(r); ++j2)
                for (int64_t j1 = 0; j1 < n1; ++j1)
                    std::memcpy(share.data[t->inputPosition(j1 * n2 + j2)], x.data[j1 * n2 + j2], sizeof(Complex));
            ASSERT_TRUE(t->execute(share.data).ok());
            int64_t differ = 0, held = 0;
            for (int64_t k = 0; k < n; ++k) {
                if (t->rows().owner(k % n1) != r) continue;
                ++held;
                const Complex& got = share.data[t->outputPosition(k)];
                const Complex& want = expected.data[(k % n1) * n2 + k / n1];
                differ += !(got[0] == want[0] && got[1] == want[1]);
            }
            EXPECT_GT(held, 0);
            EXPECT_EQ(differ, 0) << threads << " threads, rank " << r << ", n1 = " << n1;
        }
        omp_set_num_threads(saved);
    }
}

// A rank whose work before the transform failed: no rank transforms, and
// every rank learns of it.
TEST(DistributedSplitTransform, AFailureBeforeTheTransformStopsEveryRank)
{
    const Communicator& comm = world();
    const int64_t n = 4096;
    std::unique_ptr<DistributedSplitTransform> t;
    ASSERT_TRUE(DistributedSplitTransform::make(comm, n, omp_get_max_threads(), &t).ok());
    Array share(t->shareElements());
    for (int64_t i = 0; i < t->shareElements(); ++i) share.data[i][0] = share.data[i][1] = 1;
    const int last = comm.size() - 1;
    const Status local = comm.rank() == last ? Status::failure("no sequence\n") : Status{};
    const Status s = t->execute(share.data, local);
    ASSERT_FALSE(s.ok());
    if (comm.rank() == last) {
        EXPECT_EQ(s.message(), "no sequence\n");
    }
    // Nothing was transformed: the share is as it was.
    int64_t changed = 0;
    for (int64_t i = 0; i < t->shareElements(); ++i) changed += !(share.data[i][0] == 1 && share.data[i][1] == 1);
    EXPECT_EQ(changed, 0);
}
