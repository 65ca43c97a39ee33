// The programs over MPI: one prime spread over the ranks of
// MPI_COMM_WORLD (distributed/spreadrun.h), with the arguments, steps and
// environment of the programs of one process.  Rank 0 alone writes to
// standard output, where the report goes; every rank says on standard
// error what went wrong, and all end with the same status.
#include "distributed/communicator.h"
#include "mpirun/spreadrun.h"
#include "runSteps/entry.h"

#include <cstdio>

int main(int argc, char** argv)
{
    MpiSession session(&argc, &argv);
    if (!session.threadsSupported()) {
        std::fputs("main(): the MPI library cannot serve a process whose threads leave its calls to the main thread "
                   "(MPI_THREAD_FUNNELED). Giving up\n",
                   stderr);
        return 1;
    }
    int status = 1;
    {
        const Communicator comm(MPI_COMM_WORLD);
        if (comm.rank() != 0 && !std::freopen("/dev/null", "w", stdout)) {
            std::fprintf(stderr, "main(): rank %d cannot set its standard output aside. Giving up\n", comm.rank());
            comm.abortAll("");
        }
        SpreadRanks ranks(comm);
        status = runStepsEntry(argc, argv, &ranks);
    }
    return status;
}
