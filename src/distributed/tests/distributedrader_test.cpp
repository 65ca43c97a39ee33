// Rader's transform of one prime row over the ranks against the transform
// of the whole row on one process: the same bits, for every rank count,
// thread count and layout of the row.
#include "distributed/distributedrader.h"

#include "fft/splittransform.h"
#include "fftarrays.h"
#include "mpi_world.h"
#include "precision/profile.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using fftarrays::Array;

namespace {

// Element i on rank (i / B) mod P, blocks of B dealt round the ranks.
RowLayout blockCyclic(int P, int64_t B)
{
    return {[P, B](int64_t i) { return static_cast<int>((i / B) % P); },
            [P, B](int64_t i) { return (i / (B * P)) * B + i % B; }};
}

// Element i on rank i mod (P - 1), the last rank holding nothing (on one
// rank, all on it), each rank's elements in decreasing order of i from
// the end of a buffer of `length`.
RowLayout lastRankEmpty(int P, int64_t length)
{
    const int holders = P > 1 ? P - 1 : 1;
    return {[holders](int64_t i) { return static_cast<int>(i % holders); },
            [holders, length](int64_t i) { return length - 1 - i / holders; }};
}

// Elements of the buffer this rank needs for the layout of p elements.
int64_t bufferLength(const RowLayout& layout, int64_t p, int rank)
{
    int64_t most = 0;
    for (int64_t i = 0; i < p; ++i)
        if (layout.owner(i) == rank) most = std::max(most, layout.position(i) + 1);
    return most;
}

struct Way {
    int threads;
    int64_t budget;    // the layout exchange's, a rank's elements a round times P (0: the default)
    bool cyclicInput;  // input block cyclic and output with an empty rank, or the other way round
    bool keepKernel;   // or made afresh at each transform
};

struct Case {
    int64_t p;
    int64_t primeRowsAbove;  // for the transform of p - 1 inside
    const char* why;
    std::vector<Way> ways;
};

}  // namespace

// p below maxPadded (its gains measured at plan time, as one process
// measures them): 4201 (4200 = 60 x 70), 12289 (12288 = 96 x 128); above
// it (gains by rule from the transform of p - 1): 262151 (262150 = 490 x
// 535, rows by a short transform with Rader's 107 inside), and 262337
// (262336 = 64 x 4099) with the prime long side 4099 taken by Rader's
// transform a row at a time (here from 4096 on, as the split of a long
// row takes it from 2^17).  Input and output scattered over the ranks:
// dealt round in blocks of 7, and each element on rank i mod (P - 1) in
// reverse order with the last rank empty.  On 1 and 3 threads, with the
// exchange in one round or in many (61 elements a rank a round); the long
// ones on one thread (the prime rows' barriers, a few each row, are slow
// on an oversubscribed machine, and the distributed split's tests take
// them on more).  The kernel kept, or made afresh at each transform (a
// second transform after the first checks that it is made again).  The two
// above maxPadded take some 20 s each in binary128's emulated arithmetic,
// most of it the transform on one process, so that build runs the two
// below it only: the code is the same in both builds.
TEST(DistributedRader, SameBitsAsOneProcess)
{
    const Communicator& comm = world();
    const int P = comm.size(), me = comm.rank();
    const std::vector<Way> shortWays = {{1, 0, true, true}, {3, 0, false, false}, {1, 61 * int64_t{P}, true, true}};
    std::vector<Case> cases = {
        {4201, SplitTransform::longPrimeRow, "measured gains", shortWays},
        {12289, SplitTransform::longPrimeRow, "measured gains", shortWays},
    };
    if (!prof::isQuad) {
        cases.push_back({262151, SplitTransform::longPrimeRow, "gains by rule", {{1, 0, true, true}}});
        cases.push_back({262337, 4096, "prime long side", {{1, 0, false, false}}});
    }
    const int saved = omp_get_max_threads();
    for (const Case& c : cases) {
        const int64_t p = c.p;
        Array x(p), expected(p);
        fftarrays::fillInput(x.data, p, 0xD1B54A32D192ED03ull + static_cast<uint64_t>(p));
        // One process's transform of the whole row, on rank 0, for all (on
        // one thread: its bits are those of any count).
        Real oneGain = 0;
        int made = 1;
        if (me == 0) {
            std::shared_ptr<const SplitTransform> whole;
            made = SplitTransform::makePrimeRows(p, 1, &whole, c.primeRowsAbove).ok();
            if (made) {
                std::memcpy(expected.data, x.data, sizeof(Complex) * static_cast<size_t>(p));
                whole->executeInPlace(expected.data);
                oneGain = whole->gain();
            }
        }
        MPI_Bcast(&made, 1, MPI_INT, 0, comm.comm());
        ASSERT_TRUE(made) << p;
        MPI_Bcast(expected.data, static_cast<int>(p), comm.element(), 0, comm.comm());
        MPI_Bcast(&oneGain, static_cast<int>(sizeof(Real)), MPI_BYTE, 0, comm.comm());

        for (const Way& w : c.ways) {
            const Way way{w.threads, w.budget ? w.budget : LayoutExchange::budgetElements, w.cyclicInput, w.keepKernel};
            omp_set_num_threads(way.threads);
            const std::string where = "p = " + std::to_string(p) + " (" + c.why + "), " +
                                      std::to_string(way.threads) + " threads, budget " + std::to_string(way.budget) +
                                      (way.keepKernel ? ", kernel kept" : ", kernel made afresh") +
                                      ", rank " + std::to_string(me) + " of " + std::to_string(P);
            std::unique_ptr<DistributedRader> rader;
            ASSERT_TRUE(DistributedRader::make(comm, p, way.threads, &rader, way.keepKernel, c.primeRowsAbove, way.budget).ok()) << where;
            EXPECT_EQ(rader->gain(), oneGain) << where;

            const RowLayout cyclic = blockCyclic(P, 7);
            const int64_t emptyLength = p / std::max(P - 1, 1) + 5;
            const RowLayout empty = lastRankEmpty(P, emptyLength);
            const RowLayout& input = way.cyclicInput ? cyclic : empty;
            const RowLayout& output = way.cyclicInput ? empty : cyclic;
            const int64_t inLength = bufferLength(input, p, me), outLength = bufferLength(output, p, me);
            Array in(std::max<int64_t>(inLength, 1)), out(std::max<int64_t>(outLength, 1));
            for (int64_t i = 0; i < inLength; ++i) in.data[i][0] = in.data[i][1] = std::numeric_limits<Real>::quiet_NaN();
            for (int64_t i = 0; i < p; ++i)
                if (input.owner(i) == me) std::memcpy(in.data[input.position(i)], x.data[i], sizeof(Complex));
            // Twice: what the first transform leaves does not change the
            // second.
            for (int time = 1; time <= 2; ++time) {
                // Positions no element goes to are NaN: an element read
                // from one, or one left unwritten, would show.
                for (int64_t i = 0; i < outLength; ++i)
                    out.data[i][0] = out.data[i][1] = std::numeric_limits<Real>::quiet_NaN();
                ASSERT_TRUE(rader->execute(in.data, input, out.data, output).ok()) << where;
                int64_t held = 0, differ = 0, inputChanged = 0;
                for (int64_t i = 0; i < p; ++i) {
                    if (input.owner(i) == me) {
                        const Complex& v = in.data[input.position(i)];
                        inputChanged += !(v[0] == x.data[i][0] && v[1] == x.data[i][1]);
                    }
                    if (output.owner(i) != me) continue;
                    ++held;
                    const Complex& got = out.data[output.position(i)];
                    differ += !(got[0] == expected.data[i][0] && got[1] == expected.data[i][1]);
                }
                EXPECT_EQ(differ, 0) << where << ", transform " << time;
                EXPECT_EQ(inputChanged, 0) << where;
                if (P > 1 && way.cyclicInput && me == P - 1) {
                    EXPECT_EQ(held, 0) << where;
                }
                int64_t total = 0;
                MPI_Allreduce(&held, &total, 1, MPI_INT64_T, MPI_SUM, comm.comm());
                EXPECT_EQ(total, p) << where;
            }
        }
    }
    omp_set_num_threads(saved);
}

// What it does not take, refused on every rank alike with the reason:
// a length not an odd prime, a p whose p - 1 has no split (262146 =
// 2 3 43691), and a p that one process takes by the zero-padded
// convolution (4129: 4128 = 48 x 86 splits, but its factor 43 is beyond
// the short transforms' own).
TEST(DistributedRader, RefusesWhatItDoesNotTake)
{
    const Communicator& comm = world();
    struct Refused {
        int64_t p;
        const char* says;
    };
    for (const Refused& r : {Refused{4097, "is not an odd prime"}, Refused{2, "is not an odd prime"},
                             Refused{262147, "has no split"}, Refused{4129, "zero-padded"}}) {
        std::unique_ptr<DistributedRader> rader;
        const Status s = DistributedRader::make(comm, r.p, 2, &rader);
        ASSERT_FALSE(s.ok()) << r.p;
        EXPECT_NE(s.message().find(r.says), std::string::npos) << s.message();
        EXPECT_EQ(rader, nullptr);
    }
}
