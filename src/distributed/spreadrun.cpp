/*
 * Checks whether a run can be shared by the ranks of an MPI communicator, and computes one half of
 * it, a pair of sequences, with each rank holding one share of a single pair array. The share is
 * reused in place from start to end: real factors, then packed elements, then the transform's
 * output, then the separated members, so the order of the steps is fixed. Sums over the whole
 * array go through gatherBlocks in blocks whose bounds do not depend on the number of ranks, and
 * rank 0 broadcasts the resulting moments. Errors that arise on one rank are passed through the
 * communicator's agreement, because the steps between are collective and a rank that left alone
 * would keep the others waiting.
 */
#include "distributed/spreadrun.h"

#include "distributed/blockgather.h"
#include "fft/forwardsteps.h"
#include "fft/splittransform.h"
#include "parallel/threads.h"
#include "results/results.h"
#include "run/halves.h"
#include "run/run.h"
#include "sequences/sequences.h"
#include "storage/array.h"
#include "storage/capacity.h"
#include "type/type.h"

#include <omp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Elements of the buffers of one gathering pass (blockgather.h), 8 MiB.
constexpr int64_t gatherBudget = int64_t{1} << 18;

// The rows of the output that the odd pair's members (element k with
// n - 1 - k) and the even pair's (k with n - k) pair with.
RowPairing pairingOf(Symmetry symmetry) { return symmetry == Symmetry::Twisted ? RowPairing::twisted : RowPairing::mirror; }

// A rank that fails on purpose, for the tests of a failing rank: the
// rank RUNSTEPS_TEST_FAILING_RANK names cannot make its share of the
// first sequence it makes.
bool failsOnPurpose(const Communicator& comm)
{
    const char* text = std::getenv("RUNSTEPS_TEST_FAILING_RANK");
    // An empty value counts as unset: atoi would turn it into 0 and so name rank 0.
    return text && *text && std::atoi(text) == comm.rank();
}

}  // namespace

// The refusals for a missing split or an empty share follow from n and the number of ranks alone,
// so they come out alike on every rank. The memory check is this rank's own answer and is not
// agreed on here.
Status SpreadRanks::fits(const Run& run) const
{
    const int P = comm_.size();
    const int64_t n = run.n, factor = SplitTransform::splitFactor(n);
    if (!factor && P > 1)
        return failure("runComputation(): n = %lld has no split into two factors, which the ranks would share: run "
                       "it on one rank. Giving up\n",
                       static_cast<long long>(n));
    // Without a split, which gets this far only on one rank, the whole length is one row: n = 1009
    // gives n1 = 1 and n2 = 1009.
    const int64_t n1 = factor ? factor : 1, n2 = n / n1, w = SplitTransform::batchWidth(n2);
    // Every rank has columns and leading rows to work on.
    const Blocks columns(n2, P, w);
    int64_t share = 0;
    // A run may compute either pair, and each cuts the rows in its own way, so both cuts must give
    // every rank something to do and the larger share counts.
    for (RowPairing pairing : {RowPairing::twisted, RowPairing::mirror}) {
        const RowCut rows(n1, P, pairing);
        for (int r = 0; r < P; ++r)
            if (columns.size(r) == 0 || rows.leadEnd(r) == rows.leadBegin(r))
                return failure("runComputation(): n = %lld x %lld leaves some of the %d ranks without a share of the "
                               "transform: run it on fewer ranks. Giving up\n",
                               static_cast<long long>(n1), static_cast<long long>(n2), P);
        // Every rank is charged for P tiles of the largest row part by the largest column part,
        // whatever its own parts are: 4 ranks with at most 17 rows and 16 columns each count 4 *
        // 17 * 16 = 1088 elements.
        share = std::max(share, P * rows.largest() * columns.largest());
    }
    // The share, the transpose's buffer, a thread's columns and rows, the
    // gathering buffers (three times the budget at most), and what a
    // process of the program takes besides.
    const uint64_t element = sizeof(Complex);
    // At least one thread is counted, which also keeps a negative number from wrapping to a huge
    // unsigned one.
    const uint64_t threads = static_cast<uint64_t>(std::max(1, run.threads));
    const uint64_t perThread = element * static_cast<uint64_t>(std::max(w * n2, 2 * w * n1) + 2 * n2);
    const uint64_t needed = element * static_cast<uint64_t>(share + SlotExchange::bufferElements + 3 * gatherBudget) +
                            threads * perThread + (uint64_t{64} << 20);
    std::string bound;
    const uint64_t available = availableMemory(&bound);
    if (needed > available)
        return failure("runComputation(): rank %d of %d needs %s of memory for its share, and %s leaves it %s. "
                       "Giving up\n",
                       comm_.rank(), P, gigabytes(needed).c_str(), bound.c_str(), gigabytes(available).c_str());
    return {};
}

// Must be called by all ranks of the communicator with the same run and half, since it broadcasts
// and agrees along the way. The record is filled before the final agreement, so it is meaningful
// only if the returned status is good.
Status SpreadRanks::computeHalf(const Run& run, const Half& half, ResultRecord* record)
{
    const Communicator& comm = comm_;
    const PairSteps& steps = pairSteps(half.pair);
    const Symmetry symmetry = steps.symmetry;
    const bool even = symmetry == Symmetry::Real;
    const int64_t n = run.n;
    std::fputs(half.title, stdout);

    std::unique_ptr<DistributedSplitTransform> t;
    if (Status s = DistributedSplitTransform::make(comm, n, &t, pairingOf(symmetry)); !s) return s;
    const int64_t n1 = t->n1(), n2 = t->n2(), me = comm.rank();
    // This rank's columns are the half-open range c0 to c1, in each of the n1 rows of the input.
    const int64_t c0 = t->columns().begin(static_cast<int>(me)), c1 = t->columns().end(static_cast<int>(me));
    Array share;
    Status made = Array::inMemory("this rank's share of the pair array", t->shareElements(), &share);
    if (made && failsOnPurpose(comm)) made = failure("rank %d of %d: cannot make its share of the sequences (a test's "
                                                     "failing rank)\n", comm.rank(), comm.size());
    // An allocation can fail on one rank alone. Agreeing before z is touched makes all ranks leave
    // here together instead of some waiting in the gathering below.
    if (Status s = comm.agree(made); !s) return s;
    Complex* const z = share.data();

    // The sequences' factors, element m = j1 n2 + j2 for this rank's
    // columns j2, at their places in the share.
    const ElementRuns runs{n1,
                           [&](int64_t j1, int64_t* begin, int64_t* end) {
                               *begin = j1 * n2 + c0;
                               *end = j1 * n2 + c1;
                           },
                           [&](int64_t m) { return t->inputPosition(m); }};
    // Both calls fill the same elements of z, told apart by the argument 0 or 1, so that one
    // complex transform serves two real sequences.
    makeRealFactors(half.first.maker, z, 0, run.q, run.g, run.precision, runs);
    makeRealFactors(half.second.maker, z, 1, run.q, run.g, run.precision, runs);

    double start = stageClock();
    // The members' exact moments, in the fixed blocks of m.
    const TwiddleTable twiddles(symmetry == Symmetry::Twisted ? n : 1);
    MomentSums inputSums;
    // The moments are read from the bare factors, so this pass has to come before the packing,
    // which overwrites them. An index has one element here, owned by the rank whose columns
    // include m mod n2.
    const GatheredBlocks input{blockCount(n),
                               [n](int64_t b, int64_t* begin, int64_t* end) {
                                   *begin = b * blockSize;
                                   *end = std::min(n, *begin + blockSize);
                               },
                               1,
                               [&](int64_t m) { return t->columns().owner(m % n2); },
                               [&](int64_t m, Complex* out) { std::memcpy(*out, z[t->inputPosition(m)], sizeof(Complex)); },
                               sizeof(MomentSums),
                               [&](int64_t b, const Complex* elements, void* partial) {
                                   // The same bounds as in the block callback above; the last
                                   // block ends at n and may be short.
                                   const int64_t begin = b * blockSize, end = std::min(n, begin + blockSize);
                                   const MomentSums sums = factorBlockMoments(elements, begin, end, symmetry, even, twiddles);
                                   // A partial result travels as plain bytes, hence the copies in
                                   // and out rather than a cast of the untyped pointer.
                                   std::memcpy(partial, &sums, sizeof sums);
                               },
                               [&](const void* partial) {
                                   MomentSums sums;
                                   std::memcpy(&sums, partial, sizeof sums);
                                   inputSums.merge(sums);
                               }};
    if (Status s = gatherBlocks(comm, input, {}, gatherBudget); !s) return s;
    PairMoments expected = finishMoments(inputSums, n, steps.shift, even);
    // Whatever the other ranks hold in expected is replaced by rank 0's bytes, so all of them
    // derive the same scale c. Ranks with different scales would pack parts of one transform
    // inconsistently.
    MPI_Bcast(&expected, sizeof expected, MPI_BYTE, 0, comm.comm());
    const Real c = pairScale(expected);

    // Packed where the factors lie, and transformed.
    {
        const FactorPacker packer(n, symmetry, c, steps.shift);
#pragma omp parallel for schedule(dynamic, 1)
        // Each m has its own place in the share, so the threads can pack different rows without
        // locking.
        for (int64_t j1 = 0; j1 < n1; ++j1)
            for (int64_t m = j1 * n2 + c0; m < j1 * n2 + c1; ++m) packer.pack(z[t->inputPosition(m)], m);
    }
    // From here on z holds the output, and elements are found by outputPosition, no longer by
    // inputPosition.
    if (Status s = t->execute(z); !s) return s;
    print_time(steps.firstLabel, start, stageClock());
    std::fflush(stdout);

    // The moments of the separated members, in the fixed blocks of the
    // pairs (j, partner j): this rank holds both elements of its pairs.
    start = stageClock();
    const int64_t pairs = separatedPairCount(n, symmetry);
    // With n = 8, index 2 pairs with 5 in the twisted case and with 6 otherwise, where 0 and 4 are
    // their own partners.
    const auto partner = [n, symmetry](int64_t j) { return symmetry == Symmetry::Twisted ? n - 1 - j : (j == 0 ? 0 : n - j); };
    // Element j lies in row j mod n1, and the row cut chosen by pairingOf keeps the partner's row
    // on the same rank. For n = 4096 and n1 = 64, j = 70 is in row 6; its twisted partner 4025 is
    // in row 57, its mirror partner 4026 in row 58.
    const auto ownerOfPair = [&](int64_t j) { return t->rows().owner(j % n1); };
    const auto pairBounds = [pairs](int64_t b, int64_t* begin, int64_t* end) {
        *begin = b * blockSize;
        *end = std::min(pairs, *begin + blockSize);
    };
    SquareSums measuredSums;
    // This pass only reads z: the correction has to be known before the pairs are separated, and
    // it is solved from these sums.
    const GatheredBlocks separated{blockCount(pairs),
                                   pairBounds,
                                   2,
                                   ownerOfPair,
                                   [&](int64_t j, Complex* out) {
                                       std::memcpy(out[0], z[t->outputPosition(j)], sizeof(Complex));
                                       std::memcpy(out[1], z[t->outputPosition(partner(j))], sizeof(Complex));
                                   },
                                   sizeof(SquareSums),
                                   [&](int64_t b, const Complex* elements, void* partial) {
                                       int64_t begin = 0, end = 0;
                                       pairBounds(b, &begin, &end);
                                       const SquareSums sums =
                                           separatedBlockSquares(elements, begin, end, n, symmetry, c, even);
                                       std::memcpy(partial, &sums, sizeof sums);
                                   },
                                   [&](const void* partial) {
                                       SquareSums sums;
                                       std::memcpy(&sums, partial, sizeof sums);
                                       measuredSums.merge(sums);
                                   }};
    if (Status s = gatherBlocks(comm, separated, {}, gatherBudget); !s) return s;
    PairMoments measured = measuredSums.value();
    MPI_Bcast(&measured, sizeof measured, MPI_BYTE, 0, comm.comm());
    // Both sets of moments were broadcast and c follows from them, so each rank solves for the
    // same correction without a further exchange.
    const PairCorrection k = solvePairCorrection(expected, measured, c);

    // Separated and corrected where the pairs lie: each pair by its
    // smaller index, whose row (and its partner's) is this rank's.
    SeparatedInPlace selves;
    {
        const PairSeparator separator(n, symmetry, c, MemberCorrection(k, c, steps.shift), &selves);
        const int64_t count = t->rows().size(static_cast<int>(me));
        const int64_t* rows = t->rows().rows(static_cast<int>(me));
#pragma omp parallel for schedule(dynamic, 1)
        for (int64_t i = 0; i < count; ++i)
            for (int64_t k2 = 0; k2 < n2; ++k2) {
                const int64_t j = rows[i] + n1 * k2, p = partner(j);
                // The smaller index does the work for both places, so a pair is separated once and
                // by one thread, even if its rows go to different threads. With the mirror partner
                // and n = 8, the pair 3 and 5 is handled at 3 and skipped at 5. The equality
                // admits an index that is its own partner.
                if (j <= p) separator.separate(z, j, t->outputPosition(j), t->outputPosition(p));
            }
    }
    print_time(steps.secondLabel, start, stageClock());
    std::fflush(stdout);

    // The scan: A[j] and B[j] of each leading j, from the places of j and
    // of its partner (or, for an index that is its own partner, from the
    // pair's self members).
    Status scannedAll;
    *record = scanned(half.pair == Pair::Odd ? Parity::odd : Parity::even, [&] {
        BlockScan scan(half.pair == Pair::Odd ? Parity::odd : Parity::even, n, run.q, run.N, run.divisors);
        const GatheredBlocks blocks{scan.blocks(),
                                    [&](int64_t b, int64_t* begin, int64_t* end) {
                                        *begin = scan.blockBegin(b);
                                        *end = scan.blockEnd(b);
                                    },
                                    2,
                                    ownerOfPair,
                                    [&](int64_t j, Complex* out) {
                                        // A self-paired index has a single place in z but two
                                        // members, so its values come from selves, and the early
                                        // return keeps the general copy from replacing them.
                                        for (int s = 0; s < selves.selfCount; ++s)
                                            if (selves.selfIndex[s] == j) {
                                                std::memcpy(out[0], selves.selfA[s], sizeof(Complex));
                                                std::memcpy(out[1], selves.selfB[s], sizeof(Complex));
                                                return;
                                            }
                                        std::memcpy(out[0], z[t->outputPosition(j)], sizeof(Complex));
                                        std::memcpy(out[1], z[t->outputPosition(partner(j))], sizeof(Complex));
                                    },
                                    scan.partialBytes(),
                                    [&](int64_t b, const Complex* elements, void* partial) {
                                        scan.scanBlock(b, elements, partial);
                                    },
                                    [&](const void* partial) { scan.add(partial); }};
        // The status leaves the lambda through the captured variable, since the return value is
        // the scan's result. finish() runs even after a failed gathering; the check that follows
        // then returns before that record can be written.
        scannedAll = gatherBlocks(comm, blocks, {}, gatherBudget);
        return scan.finish();
    });
    if (!scannedAll) return scannedAll;
    Status written;
    // Only rank 0 writes the file, while the others enter the agreement with a good status and
    // learn there whether the write failed.
    if (comm.rank() == 0) written = writeHalfRecord(run.basename, half.recordSuffix, run.owner(), *record);
    return comm.agree(written);
}
