// The transpose of a block-distributed matrix, in place, in bounded memory.
//
// Cut the matrix into P x P tiles by the ranks' row and column blocks.
// Before a transpose, rank r holds the tiles of its column block (tile
// (s, r) of every row block s), after it those of its row block (tile
// (r, s) of every column block s).  Each rank keeps its tiles in P slots,
// slot s for the tile it exchanges with rank s, as long as the longer of
// the two: the tile (s, r) that it sends to s leaves slot s, and the tile
// (r, s) that s sends takes its place.  The tile (r, r) stays where it is.  The tiles
// are moved as they lie (their own layout is the caller's), so the
// transpose itself is nothing but the exchange of slot s of rank r with
// slot r of rank s, for every pair.
//
// MPI_Alltoallv would need a second array of the rank's whole share to
// receive into; here it runs in rounds instead.  Round k moves the k-th
// chunk of at most `chunk` elements of every slot: each rank sends those
// chunks straight from its slots and receives the chunks of the other
// ranks into one buffer of P chunks, which it then copies over the chunks
// it has just sent.  The extra memory is that buffer, and every count the
// library sees is at most a chunk: no count reaches 2^31 however large
// the share.  The displacements into the rank's slots are counts of
// elements too, below 2^31 as long as a rank's slots hold fewer than
// 2^31 elements (64 GiB): make refuses a larger share.
#pragma once

#include "distributed/communicator.h"
#include "precision/profile.h"
#include "type/status.h"

#include <cstdint>
#include <memory>
#include <vector>

class SlotExchange {
public:
    // Elements of the receiving buffer, at most: 32 MiB.
    static constexpr int64_t bufferElements = int64_t{1} << 20;

    // The exchange of P slots of slotElements each over comm's P ranks,
    // with a receiving buffer of at most buffer elements (a smaller one in
    // the tests, for many rounds at small lengths).
    static Status make(const Communicator& comm, int64_t slotElements, std::unique_ptr<SlotExchange>* made,
                       int64_t buffer = bufferElements);
    // The same with slots of their own capacities: slot s is elements
    // slotStarts[s] .. slotStarts[s + 1] - 1 of the rank's slots (P + 1
    // entries, the first 0).  longestSlot: the longest slot of any rank,
    // which sets the chunks, the same on every rank.
    static Status make(const Communicator& comm, const std::vector<int64_t>& slotStarts, int64_t longestSlot,
                       std::unique_ptr<SlotExchange>* made, int64_t buffer = bufferElements);

    SlotExchange(const SlotExchange&) = delete;
    SlotExchange& operator=(const SlotExchange&) = delete;
    ~SlotExchange();

    // Sends the first sent[s] elements of slot s to rank s and puts the
    // received[s] elements that rank s sends into the start of slot s, for
    // every s other than this rank (slot = slots + its start).  The
    // counts must match across ranks: sent[s] here is received[r] on s.
    // Agrees first (Communicator::agree) on local: the exchange runs only
    // when no rank failed.
    Status exchange(Complex* slots, const int64_t* sent, const int64_t* received, const Status& local) const;

    int64_t chunk() const { return chunk_; }

private:
    SlotExchange(const Communicator& comm) : comm_(comm) {}

    const Communicator& comm_;
    std::vector<int64_t> start_;  // slot s from start_[s]
    int64_t chunk_ = 1;
    Complex* buffer_ = nullptr;                       // P chunks
    mutable std::vector<int> counts_, displacements_;  // per round: sent, sent at, received, received at
};
