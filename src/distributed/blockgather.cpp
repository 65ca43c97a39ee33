/*
 * Each round packs the elements this rank holds by destination rank, exchanges them, lays the
 * received ones out by block, sums the blocks on threads and gathers the partials on rank 0. No
 * counts are sent ahead: sender and receiver each work them out from the same bounds and ownership
 * rule. So count, bounds, width, ownership and budget must be the same on every rank, or the
 * exchange and the number of rounds would not match. Send, receive and element buffers are reused
 * from round to round.
 */
#include "distributed/blockgather.h"

#include <algorithm>
#include <climits>
#include <cstring>

Status gatherBlocks(const Communicator& comm, const GatheredBlocks& g, const Status& local, int64_t budget)
{
    if (Status s = comm.agree(local); !s) return s;
    const int P = comm.size(), me = comm.rank();
    // Starts at 1, not 0, so that stride is not zero in the division below when there are no
    // blocks or only empty ones. With count 0 there are no rounds and nothing is merged.
    int64_t longest = 1;
    for (int64_t b = 0; b < g.count; ++b) {
        int64_t begin = 0, end = 0;
        g.bounds(b, &begin, &end);
        longest = std::max(longest, end - begin);
    }
    const int64_t w = g.width, stride = longest * w;
    // Blocks a rank takes a round: round t gives rank r the blocks
    // (t P + r) K ... (t P + r) K + K - 1, so that the partials that rank 0
    // gathers, rank after rank, come in block order.
    const int64_t K = std::max<int64_t>(1, budget / stride);
    // With count 10, K 2 and P 3, perRound is 6 and rounds is 2. The second round holds blocks 6
    // to 9: two on rank 0, two on rank 1, none on rank 2, which still joins both collective calls.
    const int64_t perRound = K * P;
    const int64_t rounds = (g.count + perRound - 1) / perRound;
    if (stride * K > INT_MAX) return failure("rank %d of %d: a block of %lld elements is too long to gather\n", me, P,
                                              static_cast<long long>(stride));

    // Complex is an array type: the buffers hold its Reals.
    std::vector<Real> elementReals(static_cast<std::size_t>(2 * K * stride)), receivedReals, sentReals;
    Complex* const elements = reinterpret_cast<Complex*>(elementReals.data());
    int64_t sentCount = 0;
    std::vector<unsigned char> partials(K * g.partialBytes), all(me == 0 ? perRound * g.partialBytes : 0);
    std::vector<int> sendCount(P), sendAt(P), recvCount(P), recvAt(P);
    std::vector<int64_t> cursor(P);
    const auto blockOf = [&](int64_t t, int r, int64_t k) { return (t * P + r) * K + k; };
    // visit(i, the rank that holds i) for the indexes begin .. end - 1.
    const auto forEachHolder = [&](int64_t begin, int64_t end, auto visit) {
        if (g.period == 0) {
            for (int64_t i = begin; i < end;) {
                int64_t last = 0;
                const int s = g.owner(i, &last);
                // Clips the run to the block, and takes at least one index so that the walk
                // advances.
                for (last = std::min(std::max(last, i + 1), end); i < last; ++i) visit(i, s);
            }
            return;
        }
        for (int64_t i = begin, r = begin % g.period; i < end; ++i, r = r + 1 == g.period ? 0 : r + 1)
            visit(i, g.owners[static_cast<std::size_t>(r)]);
    };

    for (int64_t t = 0; t < rounds; ++t) {
        // What this rank holds of every rank's blocks, in index order.
        sentCount = 0;
        for (int d = 0; d < P; ++d) {
            sendAt[d] = static_cast<int>(sentCount);
            for (int64_t k = 0; k < K; ++k) {
                const int64_t b = blockOf(t, d, k);
                // Block numbers rise with k, so the rest of this rank's blocks are past the end
                // too.
                if (b >= g.count) break;
                int64_t begin = 0, end = 0;
                g.bounds(b, &begin, &end);
                // This rank's indexes of the block, in increasing order: its
                // residues in each period that meets the block.
                const auto add = [&](int64_t i) {
                    // Grows to at least double, and by at least stride, which covers the w
                    // elements about to be written. The pointer is taken again on each call
                    // because resize may move the storage.
                    if (2 * (sentCount + w) > static_cast<int64_t>(sentReals.size()))
                        sentReals.resize(static_cast<std::size_t>(2 * std::max(2 * sentCount, sentCount + stride)));
                    g.pack(i, reinterpret_cast<Complex*>(sentReals.data()) + sentCount);
                    sentCount += w;
                };
                if (g.period == 0) {
                    for (int64_t i = begin; i < end;) {
                        int64_t last = 0;
                        const int s = g.owner(i, &last);
                        last = std::min(std::max(last, i + 1), end);
                        if (s != me) i = last;
                        for (; i < last; ++i) add(i);
                    }
                    continue;
                }
                // With period 5, mine {1, 4} and the block 7 to 12, base 5 skips 6 and adds 9,
                // then base 10 adds 11 and stops at 14.
                for (int64_t base = begin - begin % g.period; base < end; base += g.period)
                    for (const int64_t r : g.mine) {
                        const int64_t i = base + r;
                        if (i < begin) continue;
                        if (i >= end) break;
                        add(i);
                    }
            }
            sendCount[d] = static_cast<int>(sentCount) - sendAt[d];
        }
        // What every rank holds of this rank's blocks.
        std::fill(recvCount.begin(), recvCount.end(), 0);
        for (int64_t k = 0; k < K; ++k) {
            const int64_t b = blockOf(t, me, k);
            if (b >= g.count) break;
            int64_t begin = 0, end = 0;
            g.bounds(b, &begin, &end);
            // Counts Complex elements, the unit of comm.element(), not Reals.
            forEachHolder(begin, end, [&](int64_t, int s) { recvCount[s] += static_cast<int>(w); });
        }
        int total = 0;
        for (int s = 0; s < P; ++s) {
            recvAt[s] = total;
            total += recvCount[s];
        }
        if (2 * static_cast<std::size_t>(total) > receivedReals.size()) receivedReals.resize(2 * static_cast<std::size_t>(total));
        const Complex* const received = reinterpret_cast<const Complex*>(receivedReals.data());
        MPI_Alltoallv(sentReals.data(), sendCount.data(), sendAt.data(), comm.element(), receivedReals.data(), recvCount.data(),
                      recvAt.data(), comm.element(), comm.comm());
        // Each block's elements in index order, from the ranks' runs.
        for (int s = 0; s < P; ++s) cursor[s] = recvAt[s];
        int64_t mine = 0;
        for (int64_t k = 0; k < K; ++k) {
            const int64_t b = blockOf(t, me, k);
            if (b >= g.count) break;
            int64_t begin = 0, end = 0;
            g.bounds(b, &begin, &end);
            Complex* to = elements + k * stride;
            forEachHolder(begin, end, [&](int64_t i, int s) {
                std::memcpy(to[(i - begin) * w], received[cursor[s]], sizeof(Complex) * w);
                cursor[s] += w;
            });
            ++mine;
        }
#pragma omp parallel for schedule(dynamic, 1)
        // Blocks may finish in any order, since each writes only its own slot of partials.
        for (int64_t k = 0; k < mine; ++k)
            g.partial(blockOf(t, me, k), elements + k * stride, partials.data() + k * g.partialBytes);
        const int bytes = static_cast<int>(K * g.partialBytes);
        MPI_Gather(partials.data(), bytes, MPI_BYTE, all.data(), bytes, MPI_BYTE, 0, comm.comm());
        // Every rank sends K slots even when it has fewer blocks, so the last round can bring
        // slots without a result. The bound on the block number stops before them.
        if (me == 0)
            for (int64_t i = 0; i < perRound && t * perRound + i < g.count; ++i) g.merge(all.data() + i * g.partialBytes);
    }
    return {};
}
