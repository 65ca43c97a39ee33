// The distributed engine's tests, run by mpiexec on every rank at once.
// Every rank runs every test; the collective steps inside a test meet
// across ranks, so a test never returns early between them (its checks
// are EXPECTs, or ASSERTs on outcomes every rank shares).  Rank 0 prints
// GoogleTest's usual lines; the others print only their failures, each
// with its rank.  A failure on any rank makes that rank, and so mpiexec,
// exit non-zero.
#include "mpi_world.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

const Communicator* worldComm = nullptr;

class RankFailures : public testing::EmptyTestEventListener {
public:
    explicit RankFailures(int rank) : rank_(rank) {}
    void OnTestPartResult(const testing::TestPartResult& result) override
    {
        if (!result.failed()) return;
        std::fprintf(stderr, "rank %d: %s:%d: %s\n", rank_, result.file_name() ? result.file_name() : "?",
                     result.line_number(), result.message());
    }

private:
    int rank_;
};

}  // namespace

const Communicator& world() { return *worldComm; }

int main(int argc, char** argv)
{
    MpiSession session(&argc, &argv);
    if (!session.threadsSupported()) {
        std::fputs("the MPI library cannot leave its calls to one thread among several\n", stderr);
        return 1;
    }
    testing::InitGoogleTest(&argc, argv);
    int code = 1;
    {
        Communicator comm(MPI_COMM_WORLD);
        worldComm = &comm;
        if (comm.rank() != 0) {
            testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
            delete listeners.Release(listeners.default_result_printer());
            listeners.Append(new RankFailures(comm.rank()));
        }
        code = RUN_ALL_TESTS();
        worldComm = nullptr;
    }
    return code;
}
