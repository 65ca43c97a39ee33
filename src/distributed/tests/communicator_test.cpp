// The agreement of the ranks on their outcomes.
#include "distributed/communicator.h"

#include <gtest/gtest.h>

#include <string>

namespace {
std::string stopped(int r, int P, int failing)
{
    return "rank " + std::to_string(r) + " of " + std::to_string(P) + " stops: rank " + std::to_string(failing) +
           " failed\n";
}
}  // namespace

// A failure on one rank reaches every rank at the next agreement: the
// failing rank keeps its own message, the others are told the lowest rank
// that failed.  Without a failure all go on.
TEST(Communicator, OneFailingRankStopsEveryRank)
{
    const Communicator comm(MPI_COMM_WORLD);
    const int P = comm.size(), r = comm.rank();
    EXPECT_TRUE(comm.agree({}).ok());
    for (int failing = 0; failing < P; ++failing) {
        const Status local = r == failing ? Status::failure("made up\n") : Status{};
        const Status agreed = comm.agree(local);
        ASSERT_FALSE(agreed.ok());
        EXPECT_EQ(agreed.message(), r == failing ? "made up\n" : stopped(r, P, failing));
    }
    // Two failing ranks: the others name the lower.
    if (P >= 3) {
        const Status agreed = comm.agree(r == 1 || r == 2 ? Status::failure("made up\n") : Status{});
        EXPECT_EQ(agreed.message(), r == 1 || r == 2 ? "made up\n" : stopped(r, P, 1));
    }
}

// The entry point's last agreement: a failure that came after the last
// collective step still stops every rank, and a run without one ends well.
TEST(Communicator, SettleReachesEveryRankOnce)
{
    const int P = [] {
        int p = 0;
        MPI_Comm_size(MPI_COMM_WORLD, &p);
        return p;
    }();
    {
        const Communicator comm(MPI_COMM_WORLD);
        EXPECT_TRUE(comm.settle({}).ok());
    }
    {
        const Communicator comm(MPI_COMM_WORLD);
        const int r = comm.rank(), last = P - 1;
        const Status settled = comm.settle(r == last ? Status::failure("late\n") : Status{});
        ASSERT_FALSE(settled.ok());
        EXPECT_EQ(settled.message(), r == last ? "late\n" : stopped(r, P, last));
    }
}
