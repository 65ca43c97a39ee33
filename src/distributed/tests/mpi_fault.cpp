// A run whose last rank fails, for the fault tests (expect_fault.cmake):
//
//   mpi-fault agree   the last rank's work before the transform fails; it
//                     brings the failure to the transform's agreement, and
//                     every rank ends with its message and status 1;
//   mpi-fault abort   the last rank meets a fault it cannot bring to an
//                     agreement while the others wait in the transform:
//                     abortAll ends them all, with status 1;
//   mpi-fault layout  a row's layout names a rank outside the communicator
//                     for one element: the rank that meets it in Rader's
//                     exchange ends them all, with status 1, saying so.
//
// Both go as the programs' entry point goes: a failed Status is passed up,
// settled across the ranks, printed, and the process exits 1.
#include "distributed/distributedrader.h"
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

Status runLayout(const Communicator& comm)
{
    const int64_t p = 4201;
    std::unique_ptr<DistributedRader> rader;
    if (Status s = DistributedRader::make(comm, p, omp_get_max_threads(), &rader); !s) return s;
    const int P = comm.size();
    // Element i on rank i mod P at i / P, but element 5 on rank P.
    const RowLayout good{[P](int64_t i) { return static_cast<int>(i % P); }, [P](int64_t i) { return i / P; }};
    const RowLayout bad{[P](int64_t i) { return i == 5 ? P : static_cast<int>(i % P); }, good.position};
    std::unique_ptr<Complex[]> in(new Complex[static_cast<size_t>(p)]()), out(new Complex[static_cast<size_t>(p)]());
    return rader->execute(in.get(), bad, out.get(), good);
}

}  // namespace

int main(int argc, char** argv)
{
    MpiSession session(&argc, &argv);
    const bool abort = argc > 1 && std::strcmp(argv[1], "abort") == 0;
    const bool layout = argc > 1 && std::strcmp(argv[1], "layout") == 0;
    Communicator comm(MPI_COMM_WORLD);
    const Status outcome = comm.settle(layout ? runLayout(comm) : run(comm, abort));
    if (outcome) return 0;
    std::fputs(outcome.message().c_str(), stderr);
    return 1;
}
