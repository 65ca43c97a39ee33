// Sums and extremes over blocks spread across the ranks, combined in one
// global block order, so that the result has the same bits for every rank
// count.
//
// The scans cut their index range into blocks fixed by n alone, form one
// partial result per block (in parallel, on any thread), and fold the
// partials in block order: a compensated sum or an extreme merged from the
// left, block after block, whose bits depend on that order and on nothing
// else (the threads already give the same bits today).  Across ranks the
// same fold has to visit the same blocks in the same order.  When each
// rank holds a run of consecutive blocks, and rank r's run precedes rank
// r + 1's (the leading rows of a distributed transform's output, taken row
// by row, are such runs: rowcut.h), the fold passes from rank to rank:
// rank r receives the state folded over the blocks before its own, folds
// its own into it in order, and hands it on.  Only the state moves, never
// the partial results, and the fold is the one-process fold exactly.
#pragma once

#include "distributed/communicator.h"
#include "type/status.h"

#include <climits>
#include <type_traits>
#include <vector>

// state: the fold's running state, of the same length on every rank; on
// rank 0 its value before the first block.  foldOwn(state) folds this
// rank's blocks into it in order.  Afterwards every rank holds the state
// after the last block.  local is this rank's outcome of the work before
// (its partial results): the ranks agree on it first, and nothing is folded
// when any failed.
template <class T, class Fold>
Status foldInRankOrder(const Communicator& comm, std::vector<T>& state, Fold foldOwn, const Status& local = {})
{
    static_assert(std::is_trivially_copyable_v<T>, "the state moves between ranks as bytes");
    if (Status s = comm.agree(local); !s) return s;
    const int r = comm.rank(), P = comm.size();
    const size_t bytes = state.size() * sizeof(T);
    if (bytes > static_cast<size_t>(INT_MAX)) return Status::failure("a fold's state is beyond 2^31 bytes\n");
    const int count = static_cast<int>(bytes);
    constexpr int tag = 17;
    if (r > 0) MPI_Recv(state.data(), count, MPI_BYTE, r - 1, tag, comm.comm(), MPI_STATUS_IGNORE);
    foldOwn(state);
    if (r + 1 < P) MPI_Send(state.data(), count, MPI_BYTE, r + 1, tag, comm.comm());
    MPI_Bcast(state.data(), count, MPI_BYTE, P - 1, comm.comm());
    return {};
}
