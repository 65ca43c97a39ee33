/*
 * Swaps slots between every pair of ranks through one buffer smaller than the share. Making an
 * exchange fixes the slot starts, the chunk length and the buffer; each call then agrees on a
 * common number of rounds and repeats a collective send and a copy back. The count arrays are
 * scratch shared by all calls on one object, so calls on it must not overlap.
 */
#include "distributed/slotexchange.h"

#include <algorithm>
#include <climits>
#include <cstring>

Status SlotExchange::make(const Communicator& comm, int64_t slotElements, std::unique_ptr<SlotExchange>* made,
                          int64_t buffer)
{
    std::vector<int64_t> starts(static_cast<size_t>(comm.size()) + 1);
    for (size_t s = 0; s < starts.size(); ++s) starts[s] = static_cast<int64_t>(s) * slotElements;
    return make(comm, starts, slotElements, made, buffer);
}

Status SlotExchange::make(const Communicator& comm, const std::vector<int64_t>& slotStarts, int64_t longestSlot,
                          std::unique_ptr<SlotExchange>* made, int64_t buffer)
{
    made->reset();
    const int P = comm.size();
    const int64_t total = slotStarts.back();
    // The starts are narrowed to int as displacements in exchange, so the whole share is bounded
    // here.
    if (total > int64_t{INT_MAX})
        return failure("rank %d of %d: its share of %lld elements is beyond the exchange's 2^31 elements a rank\n",
                       comm.rank(), P, static_cast<long long>(total));
    std::unique_ptr<SlotExchange> x(new SlotExchange(comm));
    x->start_ = slotStarts;
    // A chunk of every slot a round, the same on every rank (its rounds
    // and pieces meet theirs).
    x->chunk_ = std::max<int64_t>(1, std::min(longestSlot, buffer / P));
    // With 8 ranks and a buffer of 2^20 elements a chunk is at most 131072; with fewer buffer
    // elements than ranks it is still 1, and the buffer holds P.
    x->buffer_ = static_cast<Complex*>(X(malloc)(sizeof(Complex) * static_cast<size_t>(x->chunk_ * P)));
    if (!x->buffer_) return failure("rank %d of %d: no memory for the exchange's buffer\n", comm.rank(), P);
    x->counts_.assign(static_cast<size_t>(2 * P), 0);
    x->displacements_.assign(static_cast<size_t>(2 * P), 0);
    *made = std::move(x);
    return {};
}

SlotExchange::~SlotExchange() { X(free)(buffer_); }

Status SlotExchange::exchange(Complex* slots, const int64_t* sent, const int64_t* received, const Status& local) const
{
    if (Status s = comm_.agree(local); !s) return s;
    const int P = comm_.size(), r = comm_.rank();
    if (P == 1) return {};
    // The rounds: as many as the largest slot anywhere needs.
    int64_t most = 0;
    for (int s = 0; s < P; ++s)
        if (s != r) most = std::max({most, sent[s], received[s]});
    // Each round is a collective call, so a rank whose own slots are short must still join as many
    // rounds as the longest needs.
    MPI_Allreduce(MPI_IN_PLACE, &most, 1, MPI_INT64_T, MPI_MAX, comm_.comm());
    const int64_t rounds = (most + chunk_ - 1) / chunk_;

    int* const sendCount = counts_.data();
    int* const recvCount = counts_.data() + P;
    int* const sendAt = displacements_.data();
    int* const recvAt = displacements_.data() + P;
    const auto piece = [this](int64_t total, int64_t offset) {
        // For 10 elements in chunks of 4 the pieces are 4, 4 and 2; a slot already finished gives
        // a negative rest, clamped to 0.
        return static_cast<int>(std::clamp<int64_t>(total - offset, 0, chunk_));
    };
    for (int64_t k = 0; k < rounds; ++k) {
        const int64_t offset = k * chunk_;
        for (int s = 0; s < P; ++s) {
            sendCount[s] = s == r ? 0 : piece(sent[s], offset);
            recvCount[s] = s == r ? 0 : piece(received[s], offset);
            sendAt[s] = static_cast<int>(start_[static_cast<size_t>(s)] + offset);
            recvAt[s] = static_cast<int>(s * chunk_);
        }
        // Round k touches only the k-th chunk's range of each slot, so copying back never
        // overwrites elements still to be sent, even where more is received than sent.
        MPI_Alltoallv(slots, sendCount, sendAt, comm_.element(), buffer_, recvCount, recvAt, comm_.element(),
                      comm_.comm());
        // The chunks just sent are free: the received ones take their place.
        for (int s = 0; s < P; ++s)
            if (recvCount[s] > 0)
                std::memcpy(slots[start_[static_cast<size_t>(s)] + offset], buffer_[s * chunk_],
                            sizeof(Complex) * static_cast<size_t>(recvCount[s]));
    }
    return {};
}
