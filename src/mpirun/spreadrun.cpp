#include "mpirun/spreadrun.h"

#include "distributed/blockgather.h"
#include "distributed/spreadrows.h"
#include "fft/forwardsteps.h"
#include "fft/splittransform.h"
#include "fft/transformrotation.h"
#include "parallel/threads.h"
#include "results/results.h"
#include "run/halves.h"
#include "run/needs.h"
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

// Elements of each buffer of a gathering pass (blockgather.h), 4 MiB:
// 8 blocks of the scans a round, but only one of the moments' larger
// blocks.  And the transpose's receiving buffer (slotexchange.h), 4 MiB.
// At q = 10^8 a rank may take 5% of its share and 96 MB beside it: the
// process itself (MPI's libraries and shared memory) takes about 40 MB,
// and over 2 ranks each of the 7 threads some 10 MB for its row of 101833
// and that row's short transform; these buffers take the rest.
constexpr int64_t gatherBudget = int64_t{1} << 17;
constexpr int64_t exchangeBuffer = int64_t{1} << 17;

// The rows of the output that the odd pair's members (element k with
// n - 1 - k) and the even pair's (k with n - k) pair with.
RowPairing pairingOf(Symmetry symmetry) { return symmetry == Symmetry::Twisted ? RowPairing::twisted : RowPairing::mirror; }

// A rank that fails on purpose, for the tests of a failing rank: the
// rank RUNSTEPS_TEST_FAILING_RANK names cannot make its share of the
// first sequence it makes.
bool failsOnPurpose(const Communicator& comm)
{
    const char* text = std::getenv("RUNSTEPS_TEST_FAILING_RANK");
    return text && *text && std::atoi(text) == comm.rank();
}

// Who holds which index of a pass (blockgather.h): on one rank all;
// otherwise the rank of index i mod period, for the columns of the input
// (period n2) or the rows of the output (period n1), as a table up to
// a period of tablePeriod, by the rule itself beyond (long rows, or the
// one row of n1 = 1, whose table would be as long as the array).
// owner(r, &end) gives the rank of residue r, and the end of the run of
// residues from r that it holds.
constexpr int64_t tablePeriod = int64_t{1} << 20;
void holdersOf(const Communicator& comm, int64_t period, const std::function<int(int64_t r, int64_t* end)>& owner,
               GatheredBlocks* g)
{
    if (comm.size() == 1) {
        g->period = 1;
        g->owners = {0};
        g->mine = {0};
        return;
    }
    if (period > tablePeriod) {
        g->period = 0;
        g->owner = [owner, period](int64_t i, int64_t* end) {
            const int64_t r = i % period;
            int64_t last = 0;
            const int s = owner(r, &last);
            *end = i - r + std::min(last, period);
            return s;
        };
        return;
    }
    g->period = period;
    g->owners.resize(static_cast<std::size_t>(period));
    g->mine.clear();
    for (int64_t r = 0, end = 0; r < period; ++r) {
        g->owners[static_cast<std::size_t>(r)] = owner(r, &end);
        if (g->owners[static_cast<std::size_t>(r)] == comm.rank()) g->mine.push_back(r);
    }
}

// The columns' runs: a rank's block of them.
void columnHolders(const Communicator& comm, const Blocks& columns, GatheredBlocks* g)
{
    holdersOf(
        comm, columns.count(),
        [&columns](int64_t j2, int64_t* end) {
            const int s = columns.owner(j2);
            *end = columns.end(s);
            return s;
        },
        g);
}

// A pass whose blocks' sums are a trivially copyable Sums: each block's
// formed by form(elements, begin, end), and merged into *total in block
// order.
template <class Sums, class Bounds, class Form>
void sumBlocks(GatheredBlocks* g, Bounds bounds, Form form, Sums* total)
{
    g->bounds = bounds;
    g->partialBytes = sizeof(Sums);
    g->partial = [bounds, form](int64_t b, const Complex* elements, void* partial) {
        int64_t begin = 0, end = 0;
        bounds(b, &begin, &end);
        const Sums sums = form(elements, begin, end);
        std::memcpy(partial, &sums, sizeof sums);
    };
    g->merge = [total](const void* partial) {
        Sums sums;
        std::memcpy(&sums, partial, sizeof sums);
        total->merge(sums);
    };
}

// The longest row of a prime that a rank takes whole: the transform's
// own, lowered by RUNSTEPS_TEST_LONGEST_WHOLE_ROW for the tests, which
// spread short rows over the ranks.
int64_t longestWholeRow()
{
    const char* text = std::getenv("RUNSTEPS_TEST_LONGEST_WHOLE_ROW");
    const long long limit = text && *text ? std::atoll(text) : 0;
    return limit > 0 ? limit : DistributedSplitTransform::maxWholeRow;
}

// Who holds which output index of a pass: the rows of the split, as a
// table by k mod n1; or, for rows spread over the ranks, the classes of
// their members, by the rule.
void outputHolders(const Communicator& comm, const DistributedSplitTransform& t, GatheredBlocks* g)
{
    holdersOf(
        comm, t.n1(),
        [&t](int64_t k1, int64_t* end) {
            *end = k1 + 1;
            return t.outputOwner(k1);
        },
        g);
}
void outputHolders(const Communicator&, const SpreadRowsTransform& t, GatheredBlocks* g)
{
    g->period = 0;
    g->owner = [&t](int64_t k, int64_t* end) { return t.outputOwner(k, end); };
}

// Each row's chirp sums (transformrotation.h), on rank 0 in row order,
// from the transform of the chirp in z: per row, its blocks' sums merged
// in block order, as measureChirpErrors forms them on one process.
// Rows whole on their ranks: each rank sums its own rows' blocks on its
// threads, and rank 0 gathers the rows.
Status rowChirpSums(const Communicator& comm, const DistributedSplitTransform& t, const Chirp& chirp, const Complex* z,
                    std::vector<RotationSums>* sums)
{
    const int me = comm.rank();
    const int64_t n = t.n(), n1 = t.n1();
    const RowCut& rows = t.rows();
    std::vector<RotationSums> perRow(static_cast<std::size_t>(n1));
    const int64_t count = rows.size(me);
    const int64_t* mine = rows.rows(me);
    const auto element = [&](int64_t k) -> const Complex& { return z[t.outputPosition(k)]; };
    std::vector<int64_t> firstBlock(static_cast<std::size_t>(count) + 1, 0);
    for (int64_t i = 0; i < count; ++i)
        firstBlock[static_cast<std::size_t>(i) + 1] = firstBlock[static_cast<std::size_t>(i)] + classBlocks(n, n1, mine[i]);
    std::vector<RotationSums> blockSums(static_cast<std::size_t>(firstBlock.back()));
#pragma omp parallel for schedule(dynamic, 1)
    for (int64_t x = 0; x < firstBlock.back(); ++x) {
        const auto i = static_cast<int64_t>(std::upper_bound(firstBlock.begin(), firstBlock.end(), x) - firstBlock.begin()) - 1;
        blockSums[static_cast<std::size_t>(x)] =
            classBlockSums(chirp, n1, mine[i], x - firstBlock[static_cast<std::size_t>(i)], element);
    }
    for (int64_t i = 0; i < count; ++i)
        for (int64_t x = firstBlock[static_cast<std::size_t>(i)]; x < firstBlock[static_cast<std::size_t>(i) + 1]; ++x)
            perRow[static_cast<std::size_t>(mine[i])].merge(blockSums[static_cast<std::size_t>(x)]);
    std::vector<RotationSums> all(me == 0 ? perRow.size() * static_cast<std::size_t>(comm.size()) : 0);
    MPI_Gather(perRow.data(), static_cast<int>(sizeof(RotationSums) * perRow.size()), MPI_BYTE, all.data(),
               static_cast<int>(sizeof(RotationSums) * perRow.size()), MPI_BYTE, 0, comm.comm());
    if (me == 0)
        for (int64_t k1 = 0; k1 < n1; ++k1)
            perRow[static_cast<std::size_t>(k1)] =
                all[static_cast<std::size_t>(rows.owner(k1)) * perRow.size() + static_cast<std::size_t>(k1)];
    *sums = std::move(perRow);
    return {};
}
// Rows spread over the ranks: each row's blocks gathered as a pass over
// the rows one after the other (index k1 n2 + k2 for output k1 + n1 k2),
// each block of a row brought to one rank.
Status rowChirpSums(const Communicator& comm, const SpreadRowsTransform& t, const Chirp& chirp, const Complex* z,
                    std::vector<RotationSums>* sums)
{
    const int64_t n1 = t.n1(), n2 = t.n2(), perRow = blockCount(n2);
    sums->assign(static_cast<std::size_t>(n1), RotationSums{});
    int64_t merged = 0;
    const auto output = [n1, n2](int64_t i) { return i / n2 + n1 * (i % n2); };
    GatheredBlocks g{
        .count = n1 * perRow,
        .bounds =
            [n2, perRow](int64_t b, int64_t* begin, int64_t* end) {
                const int64_t row = b / perRow, from = (b % perRow) * blockSize;
                *begin = row * n2 + from;
                *end = row * n2 + std::min(n2, from + blockSize);
            },
        .width = 1,
        .period = 0,
        .owner =
            [&t, n2](int64_t i, int64_t* end) {
                const int64_t row = i / n2;
                const int s = t.rowOwner(row, i % n2, end);
                *end += row * n2;
                return s;
            },
        .pack =
            [&t, z, output](int64_t i, Complex* out) {
                std::memcpy(*out, z[t.outputPosition(output(i))], sizeof(Complex));
            },
        .partialBytes = sizeof(RotationSums),
        .partial =
            [&chirp, n1, n2, perRow](int64_t b, const Complex* elements, void* partial) {
                const int64_t row = b / perRow, first = (b % perRow) * blockSize;
                const RotationSums s = classBlockSums(chirp, n1, row, b % perRow, [&](int64_t k) -> const Complex& {
                    return elements[(k - row) / n1 - first];
                });
                std::memcpy(partial, &s, sizeof s);
            },
        .merge =
            [sums, &merged, perRow](const void* partial) {
                RotationSums s;
                std::memcpy(&s, partial, sizeof s);
                (*sums)[static_cast<std::size_t>(merged++ / perRow)].merge(s);
            },
    };
    return gatherBlocks(comm, g, {}, gatherBudget);
}

}  // namespace

int SpreadRanks::ranksOnThisMachine() const
{
    // The ranks that share this one's memory: those MPI can give a
    // shared-memory window with.
    MPI_Comm local = MPI_COMM_NULL;
    int count = 1;
    if (MPI_Comm_split_type(comm_.comm(), MPI_COMM_TYPE_SHARED, comm_.rank(), MPI_INFO_NULL, &local) == MPI_SUCCESS) {
        MPI_Comm_size(local, &count);
        MPI_Comm_free(&local);
    }
    return count;
}

Status SpreadRanks::fits(const Run& run) const
{
    const int P = comm_.size(), me = comm_.rank();
    const int64_t n = run.n;
    uint64_t needed = 0;
    if (alone()) {
        // One rank computes as the plain program's memory mode does.
        needed = needs::memoryBytesMemory(run.q, run.threads);
    } else if (SpreadRowsTransform::takes(n, longestWholeRow())) {
        // Rows spread over the ranks: the share, Rader's arrays and
        // buffers and the columns' (workElements), the gathering buffers,
        // and what a process of the program takes besides.
        const int64_t gathering = 3 * std::max(gatherBudget, 2 * blockSize);
        const int64_t elements = SpreadRowsTransform::shareElements(n, P, me) +
                                 SpreadRowsTransform::workElements(n, P, std::max(1, run.threads)) + gathering;
        needed = sizeof(Complex) * static_cast<uint64_t>(elements) + (uint64_t{64} << 20);
    } else {
        if (Status s = DistributedSplitTransform::wholeRowsFit(n, SplitTransform::longPrimeRow, longestWholeRow()); !s)
            return s;
        int64_t n1 = 1, n2 = n;
        DistributedSplitTransform::cut(n, &n1, &n2);
        const int64_t w = SplitTransform::columnWidth(n);
        const Blocks columns(n2, P, w);
        // The share of either half's cut (its rows paired its own way),
        // and whether this rank holds rows in either.
        int64_t share = 0;
        bool holdsRows = false;
        for (RowPairing pairing : {RowPairing::twisted, RowPairing::mirror}) {
            const RowCut rows(n1, P, pairing);
            share = std::max(share, DistributedSplitTransform::slotStarts(rows, columns, me).back());
            holdsRows = holdsRows || rows.size(me) > 0;
        }
        // The share, the transpose's buffer, a thread's columns and rows
        // with the short transforms' scratch (or, for rows taken whole on
        // all the threads, the row, its transform's kernels and work, on a
        // rank that holds rows), the gathering buffers, and what a process
        // of the program takes besides.
        const uint64_t element = sizeof(Complex);
        const uint64_t threads = static_cast<uint64_t>(std::max(1, run.threads));
        const int64_t whole = DistributedSplitTransform::wholeRowElements(n);
        const int64_t rowsOfThread = whole ? 0 : DistributedSplitTransform::rowBatch(n2, w) * n2 + 2 * n2;
        const uint64_t perThread = element * static_cast<uint64_t>(std::max(rowsOfThread, 2 * w * n1) + 2 * n1);
        const int64_t gathering = 3 * std::max(gatherBudget, 2 * blockSize);  // a pass's blocks, sent and received
        const int64_t shared = share + exchangeBuffer + gathering + (holdsRows ? whole : 0);
        needed = element * static_cast<uint64_t>(shared) + threads * perThread + (uint64_t{64} << 20);
    }
    std::string bound;
    uint64_t available = availableMemory(&bound);
    // The machine's memory (MemAvailable, a cgroup's limit) is shared by
    // the ranks on it; an address-space limit is each process's own.
    const int local = ranksOnThisMachine();
    if (local > 1 && bound.rfind("RLIMIT_AS", 0) != 0) {
        available /= static_cast<uint64_t>(local);
        bound += " (shared by the " + std::to_string(local) + " ranks on this machine)";
    }
    if (needed > available)
        return failure("runComputation(): rank %d of %d needs %s of memory for its share, and %s leaves it %s. "
                       "Giving up\n",
                       comm_.rank(), P, gigabytes(needed).c_str(), bound.c_str(), gigabytes(available).c_str());
    return {};
}

Status SpreadRanks::computeHalf(const Run& run, const Half& half, ResultRecord* record)
{
    // One rank: the plain program's memory mode, which writes the record
    // itself.
    if (alone()) {
        if (!arrays_) {
            arrays_ = std::make_unique<MemoryArrays>();
            if (Status s = makeMemoryArrays(run, *arrays_); !s) return s;
        }
        return computeHalfInMemory(run, half, *arrays_, record);
    }
    std::fputs(half.title, stdout);
    const RowPairing pairing = pairingOf(pairSteps(half.pair).symmetry);
    if (SpreadRowsTransform::takes(run.n, longestWholeRow())) {
        std::unique_ptr<SpreadRowsTransform> t;
        if (Status s = SpreadRowsTransform::make(comm_, run.n, run.threads, pairing, &spreadRows_, &t); !s) return s;
        return spreadHalf(*t, run, half, record);
    }
    std::unique_ptr<DistributedSplitTransform> t;
    if (Status s = DistributedSplitTransform::make(comm_, run.n, run.threads, &t, pairing, exchangeBuffer,
                                                   SplitTransform::longPrimeRow, longestWholeRow());
        !s)
        return s;
    return spreadHalf(*t, run, half, record);
}

template <class Transform>
Status SpreadRanks::spreadHalf(const Transform& t, const Run& run, const Half& half, ResultRecord* record)
{
    const Communicator& comm = comm_;
    const PairSteps& steps = pairSteps(half.pair);
    const Symmetry symmetry = steps.symmetry;
    const bool even = symmetry == Symmetry::Real;
    const Parity parity = half.pair == Pair::Odd ? Parity::odd : Parity::even;
    const int64_t n = run.n;
    const int me = comm.rank();
    const int64_t n1 = t.n1(), n2 = t.n2(), c0 = t.columns().begin(me), c1 = t.columns().end(me);
    Array share;
    Status made = Array::inMemory("this rank's share of the pair array", t.shareElements(), &share);
    if (made && failsOnPurpose(comm))
        made = failure("rank %d of %d: cannot make its share of the sequences (a test's failing rank)\n", me,
                       comm.size());
    if (Status s = comm.agree(made); !s) return s;
    Complex* const z = share.data();

    // The sequences' factors, element m = j1 n2 + j2 for this rank's
    // columns j2: run j1 of them, from the place of its first, a stride
    // apart.
    const auto run1 = [&](int64_t j1, int64_t* begin, int64_t* end, int64_t* place, int64_t* stride) {
        *begin = j1 * n2 + c0;
        *end = j1 * n2 + c1;
        *place = t.inputPosition(*begin);
        *stride = t.inputStride(j1);
    };
    const ElementRuns runs{n1, run1};
    // visit(m, place) for every input element of this rank, in pieces of
    // a block of each run on the threads (a run is as long as a row: one
    // would leave the threads idle where n1 is small).
    const int64_t inputRunPieces = (c1 - c0 + blockSize - 1) / blockSize;
    const auto inputPieces = [&](auto visit) {
#pragma omp parallel for schedule(dynamic, 1)
        for (int64_t x = 0; x < n1 * inputRunPieces; ++x) {
            const int64_t j1 = x / inputRunPieces, from = (x % inputRunPieces) * blockSize;
            int64_t begin = 0, end = 0, place = 0, stride = 1;
            run1(j1, &begin, &end, &place, &stride);
            place += from * stride;
            end = std::min(end, begin + from + blockSize);
            for (int64_t m = begin + from; m < end; ++m, place += stride) visit(m, place);
        }
    };
    // visit(k) for every output element k of this rank, in pieces of a
    // block.
    const auto outputPieces = [&](auto visit) { t.forEachOutput(blockSize, visit); };
    const auto indexBounds = [n](int64_t b, int64_t* begin, int64_t* end) {
        *begin = b * blockSize;
        *end = std::min(n, *begin + blockSize);
    };

    // The transform's errors, on a chirp in the share before the pair is
    // made there: each row's sums in the one process's blocks, merged on
    // rank 0 in row order.
    if (!errors_.measured && n >= rotationMeasuredFrom) {
        const Chirp chirp(n);
        inputPieces([&](int64_t m, int64_t place) { chirp.at(m, z[place]); });
        if (Status s = t.execute(z); !s) return s;
        std::vector<RotationSums> perRow;
        if (Status s = rowChirpSums(comm, t, chirp, z, &perRow); !s) return s;
        if (me == 0) errors_ = chirpErrors(chirp, n1, perRow);
        // One class (n1 = 1) has no deviations of its own.
        errors_.measured = true;
        errors_.classes = n1;
        errors_.deviation.resize(n1 > 1 ? static_cast<std::size_t>(n1) : 0);
        MPI_Bcast(&errors_.rotation, sizeof errors_.rotation, MPI_BYTE, 0, comm.comm());
        if (!errors_.deviation.empty())
            MPI_Bcast(errors_.deviation.data(), static_cast<int>(sizeof(ChirpErrors::Deviation) * errors_.deviation.size()),
                      MPI_BYTE, 0, comm.comm());
    }
    makeRealFactors(half.first.maker, z, 0, run.q, run.g, run.precision, runs);
    makeRealFactors(half.second.maker, z, 1, run.q, run.g, run.precision, runs);

    double start = stageClock();
    // The members' exact moments, in the fixed blocks of m.
    const TwiddleTable twiddles(symmetry == Symmetry::Twisted ? n : 1);
    MomentSums inputSums;
    GatheredBlocks input{
        .count = blockCount(n),
        .width = 1,
        .pack = [&](int64_t m, Complex* out) { std::memcpy(*out, z[t.inputPosition(m)], sizeof(Complex)); },
    };
    sumBlocks(
        &input, indexBounds,
        [&](const Complex* elements, int64_t begin, int64_t end) {
            return factorBlockMoments(elements, begin, end, symmetry, even, twiddles);
        },
        &inputSums);
    columnHolders(comm, t.columns(), &input);
    if (Status s = gatherBlocks(comm, input, {}, gatherBudget); !s) return s;
    PairMoments expected = finishMoments(inputSums, n, steps.shift, even);
    MPI_Bcast(&expected, sizeof expected, MPI_BYTE, 0, comm.comm());
    const Real c = pairScale(expected);

    // Packed where the factors lie, and transformed.
    {
        const FactorPacker packer(n, symmetry, c, steps.shift);
        inputPieces([&](int64_t m, int64_t place) { packer.pack(z[place], m); });
    }
    if (Status s = t.execute(z); !s) return s;
    // Each row's own error taken out where the row lies.
    if (!errors_.deviation.empty()) {
        outputPieces([&](int64_t k) { errors_.takeOut(k, z[t.outputPosition(k)]); });
    }
    print_time(steps.firstLabel, start, stageClock());
    std::fflush(stdout);

    // The pairs (j, partner j) by their smaller index j: this rank holds
    // both elements of each pair it holds one of.
    start = stageClock();
    const auto partner = [n, symmetry](int64_t j) { return pairPartner(j, n, symmetry); };
    const auto bothOf = [&](int64_t j, Complex* out) {
        std::memcpy(out[0], z[t.outputPosition(j)], sizeof(Complex));
        std::memcpy(out[1], z[t.outputPosition(partner(j))], sizeof(Complex));
    };

    // The moments of the separated members, in the fixed blocks of j.
    const int64_t pairs = separatedPairCount(n, symmetry);
    const auto pairBounds = [pairs](int64_t b, int64_t* begin, int64_t* end) {
        *begin = b * blockSize;
        *end = std::min(pairs, *begin + blockSize);
    };
    SquareSums measuredSums;
    GatheredBlocks separated{.count = blockCount(pairs), .width = 2, .pack = bothOf};
    sumBlocks(
        &separated, pairBounds,
        [&](const Complex* elements, int64_t begin, int64_t end) {
            return separatedBlockSquares(elements, begin, end, n, symmetry, c, even);
        },
        &measuredSums);
    outputHolders(comm, t, &separated);
    if (Status s = gatherBlocks(comm, separated, {}, gatherBudget); !s) return s;
    PairMoments measured = measuredSums.value();
    MPI_Bcast(&measured, sizeof measured, MPI_BYTE, 0, comm.comm());
    const PairCorrection k = solvePairCorrection(expected, measured, c, errors_.measured ? &errors_.rotation : nullptr);

    // Separated and corrected where the pairs lie.
    SeparatedInPlace selves;
    {
        const PairSeparator separator(n, symmetry, c, MemberCorrection(k, c, steps.shift), &selves);
        outputPieces([&](int64_t j) {
            const int64_t p = partner(j);
            if (j <= p) separator.separate(z, j, t.outputPosition(j), t.outputPosition(p));
        });
    }
    print_time(steps.secondLabel, start, stageClock());
    std::fflush(stdout);

    // The scan: A[j] and B[j] of each leading j, from the places of j and
    // of its partner, or, for an index that is its own partner, from the
    // pair's self members.
    Status scannedAll;
    *record = scanned(parity, [&] {
        BlockScan scan(parity, n, run.q, run.N, run.divisors);
        GatheredBlocks blocks{
            .count = scan.blocks(),
            .bounds =
                [&](int64_t b, int64_t* begin, int64_t* end) {
                    *begin = scan.blockBegin(b);
                    *end = scan.blockEnd(b);
                },
            .width = 2,
            .pack =
                [&](int64_t j, Complex* out) {
                    for (int s = 0; s < selves.selfCount; ++s)
                        if (selves.selfIndex[s] == j) {
                            std::memcpy(out[0], selves.selfA[s], sizeof(Complex));
                            std::memcpy(out[1], selves.selfB[s], sizeof(Complex));
                            return;
                        }
                    bothOf(j, out);
                },
            .partialBytes = scan.partialBytes(),
            .partial = [&](int64_t b, const Complex* elements, void* partial) { scan.scanBlock(b, elements, partial); },
            .merge = [&](const void* partial) { scan.add(partial); },
        };
        outputHolders(comm, t, &blocks);
        scannedAll = gatherBlocks(comm, blocks, {}, gatherBudget);
        return scan.finish();
    });
    if (!scannedAll) return scannedAll;
    Status written;
    if (me == 0) written = writeHalfRecord(run.basename, half.recordSuffix, run.owner(), *record);
    return comm.agree(written);
}
