// Sums over a distributed array in the blocks of one process, with the
// bits of one process.
//
// The passes that sum over an array (the pair's moments, the result
// scans) cut its index range into blocks fixed by n, sum each block in
// index order, and merge the blocks' sums in block order: a compensated
// sum's bits depend on that order and on nothing else.  The split
// transform leaves its array spread so that a block's indexes lie on
// every rank (index k on the rank of row k mod n1).  So the blocks are
// brought together one at a time: each block goes to one rank, which
// receives every element of the block from the ranks that hold them (one
// MPI_Alltoallv a round, each rank taking a few blocks a round), lays them
// out in index order and forms the block's partial result on its threads.
// Rank 0 gathers the partials and merges them in block order.  The array
// itself never moves, and no rank holds more than a few blocks beyond its
// share.
#pragma once

#include "distributed/communicator.h"
#include "precision/profile.h"
#include "type/status.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

struct GatheredBlocks {
    int64_t count = 0;  // blocks
    std::function<void(int64_t b, int64_t* begin, int64_t* end)> bounds{};
    int width = 1;  // elements an index brings
    // Who holds what, by the residue of the index modulo period: index i
    // lies on rank owners[i mod period], and this rank holds the indexes
    // whose residues are in mine (increasing).
    // Or, with period 0, by a rule of runs (for ranges of indexes, whose
    // period would be as long as the array): index i lies on rank
    // owner(i, &end), and so does every index up to end - 1 (end > i), so
    // that a rank walks the runs of a block, not its every index.
    int64_t period = 1;
    std::vector<int> owners{};
    std::vector<int64_t> mine{};
    std::function<int(int64_t i, int64_t* end)> owner{};
    // Writes index i's width elements to out (called on its owner only).
    std::function<void(int64_t i, Complex* out)> pack{};
    std::size_t partialBytes = 0;
    // Block b's partial result from its elements, out[(i - begin) width ...]
    // those of index i; called on many threads at once.
    std::function<void(int64_t b, const Complex* elements, void* partial)> partial{};
    // On rank 0: the next block's partial, in block order.
    std::function<void(const void* partial)> merge{};
};

// Runs the blocks' partials and their merge over comm's ranks, taking
// about `budget` elements of buffers a rank.  Every rank calls it; local
// is this rank's outcome of the work before, agreed first.
Status gatherBlocks(const Communicator& comm, const GatheredBlocks& blocks, const Status& local = {},
                    int64_t budget = int64_t{1} << 18);
