#include "distributed/spreadrows.h"

#include "distributed/columnbatches.h"
#include "fft/splittransform.h"
#include "numtheory/checks.h"

#include <algorithm>
#include <cstring>

namespace {

// The classes of a row of n2 (odd): (n2 + 1) / 2 either way.
int64_t classCount(int64_t n2) { return (n2 + 1) / 2; }

}  // namespace

bool SpreadRowsTransform::takes(int64_t n, int64_t longestWholeRow)
{
    // (Rows from minThreaded on are the one process's Rader transforms;
    // shorter ones its short transforms.)
    if (SplitTransform::splitFactor(n)) return false;
    const int64_t L = DistributedSplitTransform::wholeRowLength(n);
    return L > longestWholeRow && L >= SplitTransform::minThreaded && isPrime(static_cast<uint64_t>(L)) &&
           !SplitTransform::padsRader(L, true) && SplitTransform::splitFactor(L - 1) != 0;
}

SpreadRowsTransform::SpreadRowsTransform(const Communicator& comm, int64_t n1, int64_t n2, int64_t width,
                                         RowPairing pairing)
    : comm_(comm), n1_(n1), n2_(n2), width_(width), pairing_(pairing), columns_(n2, comm.size(), width),
      classes_(classCount(n2), comm.size()), twiddles_(n1 * n2)
{
}

int64_t SpreadRowsTransform::shareElements(int64_t n, int ranks, int r)
{
    int64_t n1 = 1, n2 = n;
    DistributedSplitTransform::cut(n, &n1, &n2);
    const Blocks columns(n2, ranks, SplitTransform::columnWidth(n)), classes(classCount(n2), ranks);
    return n1 * std::max(columns.size(r), 2 * classes.size(r));
}

int64_t SpreadRowsTransform::workElements(int64_t n, int ranks, int threads)
{
    int64_t n1 = 1, n2 = n;
    DistributedSplitTransform::cut(n, &n1, &n2);
    // Each thread's w columns gathered and transformed, with the short
    // transform's scratch (taken as two columns more).
    const int64_t w = SplitTransform::columnWidth(n);
    const int64_t columns = n1 > 1 ? int64_t{threads} * (2 * w * n1 + 2 * n1) : 0;
    return DistributedRader::workElements(n2, ranks, threads) + columns;
}

int SpreadRowsTransform::rowOwner(int64_t k1, int64_t k2, int64_t* end) const
{
    // Classes rise with k2 up to the middle h = (n2 - 1) / 2 of the row (in
    // every row t = k2 there), and fall beyond it: t = n2 - 1 - k2, or
    // n2 - k2 in row 0 mirrored.
    const int64_t h = (n2_ - 1) / 2, t = classOf(k1, k2);
    const int s = classes_.owner(t);
    if (k2 <= h) {
        *end = std::min(h + 1, classes_.end(s));
    } else {
        const bool mirrored = k1 == 0 && pairing_ == RowPairing::mirror;
        const int64_t last = (mirrored ? n2_ : n2_ - 1) - classes_.begin(s);
        *end = std::min(n2_, last + 1);
    }
    return s;
}

int SpreadRowsTransform::outputOwner(int64_t k, int64_t* end) const
{
    // Along k the rows take turns: k = k1 + n1 k2.  Up to the middle every
    // row's class is k2, so a run is the rank's block of k2 across all
    // rows.  Beyond it rows k1 > 0 (and row 0 but mirrored) have the class
    // n2 - 1 - k2, falling until the rank's first class; row 0 mirrored
    // has the next one up, n2 - k2, held by the same rank from the next
    // k2 on: a run starting at its row 0 where the two differ is that one
    // output.
    const int64_t n1 = n1_, k1 = k % n1, k2 = k / n1, h = (n2_ - 1) / 2;
    if (k2 <= h) {
        const int s = classes_.owner(k2);
        *end = n1 * std::min(h + 1, classes_.end(s));
        return s;
    }
    const int64_t t = n2_ - 1 - k2;
    const int s = classes_.owner(t);
    if (k1 == 0 && pairing_ == RowPairing::mirror && classes_.owner(t + 1) != s) {
        *end = k + 1;
        return classes_.owner(t + 1);
    }
    *end = n1 * (n2_ - classes_.begin(s));
    return s;
}

Status SpreadRowsTransform::make(const Communicator& comm, int64_t n, int threads, RowPairing pairing,
                                 std::shared_ptr<const DistributedRader>* rows,
                                 std::unique_ptr<SpreadRowsTransform>* made)
{
    made->reset();
    int64_t n1 = 1, n2 = n;
    DistributedSplitTransform::cut(n, &n1, &n2);
    const int r = comm.rank();
    std::unique_ptr<SpreadRowsTransform> t(
        new SpreadRowsTransform(comm, n1, n2, SplitTransform::columnWidth(n), pairing));
    t->stride_ = std::max(t->columns_.size(r), 2 * t->classes_.size(r));
    // Rader's transform of the rows, the same on every rank (it agrees).
    if (!*rows || (*rows)->p() != n2) {
        rows->reset();
        std::unique_ptr<DistributedRader> rader;
        if (Status s = DistributedRader::make(comm, n2, threads, &rader); !s) return s;
        *rows = std::move(rader);
    }
    t->rows_ = *rows;
    // The columns as on one process: FFTW's plan of a batch of the split's
    // width, planned for one thread.
    Status status;
    if (n1 > 1) {
        const int plannerThreads = X(planner_nthreads)();
        X(plan_with_nthreads)(1);
        status = ShortTransform::make(n1, false, &t->columnTransform_, t->width_);
        X(plan_with_nthreads)(plannerThreads);
        if (status) {
            t->scratchAt_ = 2 * t->width_ * n1;
            status = makeThreadBuffers(comm, std::max(1, threads), t->scratchAt_ + t->columnTransform_->scratchElements(),
                                       &t->buffers_);
        }
    }
    if (Status s = comm.agree(status); !s) return s;
    *made = std::move(t);
    return {};
}

SpreadRowsTransform::~SpreadRowsTransform()
{
    freeThreadBuffers(&buffers_);
}

Status SpreadRowsTransform::execute(Complex* share, const Status& local) const
{
    if (Status s = comm_.agree(local); !s) return s;
    const int me = comm_.rank();
    const int64_t n1 = n1_, W = stride_, c0 = columns_.begin(me);
    // The columns, where they lie: column i's element j1 at j1 W + i.
    if (n1 > 1)
        transformColumnBatches(
            *columnTransform_, twiddles_, n1, width_, c0, columns_.size(me), buffers_, scratchAt_,
            [share, n1, W](int64_t i, Complex* column) {
                for (int64_t j1 = 0; j1 < n1; ++j1) std::memcpy(column[j1], share[j1 * W + i], sizeof(Complex));
            },
            [share, n1, W](int64_t i, const Complex* column) {
                for (int64_t k1 = 0; k1 < n1; ++k1) std::memcpy(share[k1 * W + i], column[k1], sizeof(Complex));
            });
    // Each row over all the ranks, from its place back into it: Rader's
    // transform reads its input whole before it writes an output.
    const Blocks& columns = columns_;
    for (int64_t k1 = 0; k1 < n1; ++k1) {
        const RowLayout input{[&columns](int64_t j2) { return columns.owner(j2); },
                              [k1, W, c0](int64_t j2) { return k1 * W + j2 - c0; }};
        const RowLayout output{[this, k1](int64_t k2) { return classes_.owner(classOf(k1, k2)); },
                               [this, k1](int64_t k2) { return outputPosition(k1 + n1_ * k2); }};
        if (Status s = rows_->execute(share, input, share, output); !s) return s;
    }
    return {};
}
