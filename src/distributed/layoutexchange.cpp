/*
 * Moves elements between a rank's own array and an array spread over the ranks by a layout, in
 * rounds that bound the buffers. Each round, walkRound turns a slice of the walk into global
 * indexes and local places, sorts them by owning rank and exchanges the counts. Gather then sends
 * the indexes and gets values back, while scatter sends indexes and values together. The const
 * methods share one set of round buffers, so an object serves one call at a time, and every rank
 * must make the same calls in the same order.
 */
#include "distributed/layoutexchange.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// A round's walk and lookups go by blocks of this many elements a thread.
constexpr int64_t block = int64_t{1} << 12;

}  // namespace

Status LayoutExchange::make(const Communicator& comm, int threads, std::unique_ptr<LayoutExchange>* made, int64_t budget)
{
    made->reset();
    const int P = comm.size();
    std::unique_ptr<LayoutExchange> x(new LayoutExchange(comm));
    x->threads_ = threads > 0 ? threads : 1;
    // In the worst case all P ranks address one rank with a full round, and its receive buffers
    // must hold that. A budget of 1000 over 3 ranks gives 333 a round and 999 received; a budget
    // below P still gives 1 a round, hence P received.
    x->perRound_ = std::max<int64_t>(1, budget / P);
    x->budget_ = x->perRound_ * P;
    const auto size = [](int64_t count) { return static_cast<size_t>(count); };
    try {
        for (auto* v : {&x->index_, &x->here_, &x->order_, &x->sortedIndex_}) v->resize(size(x->perRound_));
        x->peer_.resize(size(x->perRound_));
        x->incoming_.resize(size(x->budget_));
        for (auto* v : {&x->sendCount_, &x->sendAt_, &x->recvCount_, &x->recvAt_}) v->assign(size(P), 0);
    } catch (const std::bad_alloc&) {
        return failure("rank %d of %d: no memory for the exchange's buffers\n", comm.rank(), P);
    }
    x->sent_ = static_cast<Complex*>(X(malloc)(sizeof(Complex) * size(x->perRound_)));
    x->received_ = static_cast<Complex*>(X(malloc)(sizeof(Complex) * size(x->budget_)));
    // When one of the two was allocated, x's destructor frees it on this return.
    if (!x->sent_ || !x->received_)
        return failure("rank %d of %d: no memory for the exchange's buffers\n", comm.rank(), P);
    *made = std::move(x);
    return {};
}

LayoutExchange::~LayoutExchange()
{
    X(free)(sent_);
    X(free)(received_);
}

// The same rounding as make, so both must change together. With a Complex of 32 bytes, 1000 over 3
// ranks is 999 * 40 + 333 * 68 = 62604 bytes, rounded up to 1957 elements.
int64_t LayoutExchange::bufferElements(int ranks, int64_t budget)
{
    const int64_t perRound = std::max<int64_t>(1, budget / ranks), received = perRound * ranks;
    const int64_t bytes = received * static_cast<int64_t>(sizeof(int64_t) + sizeof(Complex)) +
                          perRound * static_cast<int64_t>(4 * sizeof(int64_t) + sizeof(int) + sizeof(Complex));
    return (bytes + static_cast<int64_t>(sizeof(Complex)) - 1) / static_cast<int64_t>(sizeof(Complex));
}

// Running sums: counts 3, 0, 2 start at 0, 3, 3. They are int, as MPI takes them, so a round's
// total must fit one.
void LayoutExchange::displace(const int* counts, int* at) const
{
    int next = 0;
    for (int s = 0; s < comm_.size(); ++s) {
        at[s] = next;
        next += counts[s];
    }
}

int64_t LayoutExchange::walkRound(const LocalWalk& walk, int64_t round, const RowLayout& layout) const
{
    const int64_t first = round * perRound_;
    // A rank whose walk has ended gets 0 here and still joins the round. A walk of 10 with 4 a
    // round gives 4, 4, 2, then 0.
    const int64_t count = std::clamp<int64_t>(walk.count - first, 0, perRound_);
    const int P = comm_.size();
    bool strayed = false;
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads_) reduction(|| : strayed)
    for (int64_t a = 0; a < count; a += block) {
        const int64_t b = std::min(a + block, count);
        // Threads call fill at the same time, on disjoint ranges.
        walk.fill(first + a, first + b, &index_[static_cast<size_t>(a)], &here_[static_cast<size_t>(a)]);
        for (int64_t i = a; i < b; ++i) {
            const int peer = layout.owner(index_[static_cast<size_t>(i)]);
            // Checked before the counting below, which uses the peer as an array index.
            strayed = strayed || peer < 0 || peer >= P;
            peer_[static_cast<size_t>(i)] = peer;
        }
    }
    // A layout that names no rank is a fault of the code that made it,
    // met in the middle of a collective step: no agreement can tell the
    // others.
    if (strayed) comm_.abortAll("a layout names an element's rank outside the communicator\n");
    // By peer, each peer's in walk order: a counting sort.
    std::fill(sendCount_.begin(), sendCount_.end(), 0);
    for (int64_t i = 0; i < count; ++i) ++sendCount_[static_cast<size_t>(peer_[static_cast<size_t>(i)])];
    displace(sendCount_.data(), sendAt_.data());
    for (int64_t i = 0; i < count; ++i) {
        const auto at = static_cast<size_t>(sendAt_[static_cast<size_t>(peer_[static_cast<size_t>(i)])]++);
        order_[at] = i;
        sortedIndex_[at] = index_[static_cast<size_t>(i)];
    }
    // The sort moved each start to its peer's end, so the starts are rebuilt. Peers 1, 0, 1 give
    // order_ 1, 0, 2 and leave sendAt_ at 1, 3 instead of 0, 1.
    displace(sendCount_.data(), sendAt_.data());
    MPI_Alltoall(sendCount_.data(), 1, MPI_INT, recvCount_.data(), 1, MPI_INT, comm_.comm());
    displace(recvCount_.data(), recvAt_.data());
    return count;
}

void LayoutExchange::gather(const Complex* from, const RowLayout& source, const LocalWalk& walk, Complex* to) const
{
    int64_t rounds = (walk.count + perRound_ - 1) / perRound_;
    // The longest walk sets the rounds for all, since each round's collective calls need every
    // rank.
    MPI_Allreduce(MPI_IN_PLACE, &rounds, 1, MPI_INT64_T, MPI_MAX, comm_.comm());
    for (int64_t round = 0; round < rounds; ++round) {
        const int64_t count = walkRound(walk, round, source);
        // The indexes asked for go to their holders, which answer in the
        // order asked.
        MPI_Alltoallv(sortedIndex_.data(), sendCount_.data(), sendAt_.data(), MPI_INT64_T, incoming_.data(),
                      recvCount_.data(), recvAt_.data(), MPI_INT64_T, comm_.comm());
        const int64_t asked = recvAt_.back() + recvCount_.back();
#pragma omp parallel for schedule(static) num_threads(threads_)
        for (int64_t i = 0; i < asked; ++i)
            std::memcpy(received_[i], from[source.position(incoming_[static_cast<size_t>(i)])], sizeof(Complex));
        // Answers travel against the requests, so counts and buffers swap roles: received_ is sent
        // from, and sent_ receives.
        MPI_Alltoallv(received_, recvCount_.data(), recvAt_.data(), comm_.element(), sent_, sendCount_.data(),
                      sendAt_.data(), comm_.element(), comm_.comm());
#pragma omp parallel for schedule(static) num_threads(threads_)
        // Answer j belongs to walk entry order_[j]. Threads write in no set order, so a round's
        // local places must differ.
        for (int64_t j = 0; j < count; ++j)
            std::memcpy(to[here_[static_cast<size_t>(order_[static_cast<size_t>(j)])]], sent_[j], sizeof(Complex));
    }
}

void LayoutExchange::scatter(const Complex* from, const LocalWalk& walk, Complex* to, const RowLayout& target,
                             const Complex* offset) const
{
    int64_t rounds = (walk.count + perRound_ - 1) / perRound_;
    MPI_Allreduce(MPI_IN_PLACE, &rounds, 1, MPI_INT64_T, MPI_MAX, comm_.comm());
    for (int64_t round = 0; round < rounds; ++round) {
        const int64_t count = walkRound(walk, round, target);
#pragma omp parallel for schedule(static) num_threads(threads_)
        for (int64_t j = 0; j < count; ++j) {
            const Complex& x = from[here_[static_cast<size_t>(order_[static_cast<size_t>(j)])]];
            // The offset is added on the sending side; with a null offset the element is copied
            // bit for bit.
            if (offset) {
                sent_[j][0] = (*offset)[0] + x[0];
                sent_[j][1] = (*offset)[1] + x[1];
            } else {
                std::memcpy(sent_[j], x, sizeof(Complex));
            }
        }
        MPI_Alltoallv(sortedIndex_.data(), sendCount_.data(), sendAt_.data(), MPI_INT64_T, incoming_.data(),
                      recvCount_.data(), recvAt_.data(), MPI_INT64_T, comm_.comm());
        // The same counts and starts as for the indexes, so received_[i] belongs to incoming_[i].
        MPI_Alltoallv(sent_, sendCount_.data(), sendAt_.data(), comm_.element(), received_, recvCount_.data(),
                      recvAt_.data(), comm_.element(), comm_.comm());
        const int64_t arrived = recvAt_.back() + recvCount_.back();
#pragma omp parallel for schedule(static) num_threads(threads_)
        // If two arrivals name the same index, which one stays is not determined.
        for (int64_t i = 0; i < arrived; ++i)
            std::memcpy(to[target.position(incoming_[static_cast<size_t>(i)])], received_[i], sizeof(Complex));
    }
}
