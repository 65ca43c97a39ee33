// A run whose last rank fails, for the fault tests (expect_fault.cmake):
//
//   mpi-fault agree   the last rank's work before the transform fails; it
//                     brings the failure to the transform's agreement, and
//                     every rank ends with its message and status 1;
//   mpi-fault abort   the last rank meets a fault it cannot bring to an
//                     agreement while the others wait in the transform:
//                     abortAll ends them all, with status 1.
//
// Both go as the programs' entry point goes: a failed Status is passed up,
// settled across the ranks, printed, and the process exits 1.
#include "distributed/distributedsplit.h"

#include <omp.h>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

Status run(const Communicator& comm, bool abort)
{
    const int64_t n = 4096;
    std::unique_ptr<DistributedSplitTransform> t;
    if (Status s = DistributedSplitTransform::make(comm, n, omp_get_max_threads(), &t); !s) return s;
    std::unique_ptr<Complex[]> share(new Complex[static_cast<size_t>(t->shareElements())]());
    const bool last = comm.rank() == comm.size() - 1;
    Status made;
    if (last) {
        if (abort) comm.abortAll("the sequences' memory went bad\n");
        made = failure("rank %d of %d: cannot make its sequences\n", comm.rank(), comm.size());
    }
    return t->execute(share.get(), made);
}

}  // namespace

int main(int argc, char** argv)
{
    MpiSession session(&argc, &argv);
    const bool abort = argc > 1 && std::strcmp(argv[1], "abort") == 0;
    Communicator comm(MPI_COMM_WORLD);
    const Status outcome = comm.settle(run(comm, abort));
    if (outcome) return 0;
    std::fputs(outcome.message().c_str(), stderr);
    return 1;
}
