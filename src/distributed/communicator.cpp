#include "distributed/communicator.h"

#include "precision/profile.h"

#include <cstdio>
#include <cstdlib>

MpiSession::MpiSession(int* argc, char*** argv)
{
    int provided = MPI_THREAD_SINGLE;
    MPI_Init_thread(argc, argv, MPI_THREAD_FUNNELED, &provided);
    threadsSupported_ = provided >= MPI_THREAD_FUNNELED;
}

MpiSession::~MpiSession() { MPI_Finalize(); }

Communicator::Communicator(MPI_Comm comm)
{
    MPI_Comm_dup(comm, &comm_);
    MPI_Comm_rank(comm_, &rank_);
    MPI_Comm_size(comm_, &size_);
    // Moved as bytes: the elements are never reduced by MPI, only moved,
    // and neither binary128 nor the 80-bit extended type has an MPI type
    // of its own in every library.
    MPI_Type_contiguous(static_cast<int>(sizeof(Complex)), MPI_BYTE, &element_);
    MPI_Type_commit(&element_);
}

Communicator::~Communicator()
{
    MPI_Type_free(&element_);
    MPI_Comm_free(&comm_);
}

Status Communicator::agree(const Status& local) const
{
    // The lowest failing rank, or size_ for none.
    const int mine = local ? size_ : rank_;
    int lowest = size_;
    MPI_Allreduce(&mine, &lowest, 1, MPI_INT, MPI_MIN, comm_);
    if (lowest == size_) return {};
    agreedFailure_ = true;
    if (!local) return local;
    return failure("rank %d of %d stops: rank %d failed\n", rank_, size_, lowest);
}

Status Communicator::settle(const Status& outcome) const
{
    if (agreedFailure_) return outcome;
    return agree(outcome);
}

void Communicator::abortAll(const char* message) const
{
    std::fprintf(stderr, "rank %d of %d: %s", rank_, size_, message);
    std::fflush(stderr);
    MPI_Abort(comm_, 1);
    std::exit(1);  // not reached: MPI_Abort does not return
}
