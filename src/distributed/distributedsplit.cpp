#include "distributed/distributedsplit.h"

#include "distributed/columnbatches.h"

#include "fft/splittransform.h"
#include "numtheory/checks.h"

#include <omp.h>

#include <algorithm>
#include <cstring>

DistributedSplitTransform::DistributedSplitTransform(const Communicator& comm, int64_t n1, int64_t n2, int64_t width,
                                                     RowPairing pairing)
    : comm_(comm), n1_(n1), n2_(n2), width_(width), rows_(n1, comm.size(), pairing), columns_(n2, comm.size(), width),
      twiddles_(n1 * n2)
{
}

void DistributedSplitTransform::cut(int64_t n, int64_t* n1, int64_t* n2)
{
    const int64_t factor = SplitTransform::splitFactor(n), p = SplitTransform::primeRowLength(n);
    *n1 = factor ? factor : p ? n / p : 1;
    *n2 = n / *n1;
}

std::vector<int64_t> DistributedSplitTransform::slotStarts(const RowCut& rows, const Blocks& columns, int r)
{
    const int P = columns.parts();
    std::vector<int64_t> at(static_cast<size_t>(P) + 1, 0);
    for (int s = 0; s < P; ++s)
        at[static_cast<size_t>(s) + 1] =
            at[static_cast<size_t>(s)] + std::max(rows.size(s) * columns.size(r), rows.size(r) * columns.size(s));
    return at;
}

int64_t DistributedSplitTransform::wholeRowLength(int64_t n, int64_t primeRowsAbove)
{
    int64_t n1 = 1, n2 = n;
    cut(n, &n1, &n2);
    if (SplitTransform::splitFactor(n)) return SplitTransform::longSideByRader(n, primeRowsAbove) ? n2 : 0;
    if (n1 > 1) return SplitTransform::shortPrimeRows(n) ? 0 : n2;
    return n;
}

Status DistributedSplitTransform::wholeRowsFit(int64_t n, int64_t primeRowsAbove, int64_t longestWholeRow)
{
    // A split's long prime side has as many rows as its columns are long
    // (16 or more), which the ranks share row by row; the few rows of an
    // n without a split (c < 16, or one) are made as the run's whole
    // transform (alone).
    if (SplitTransform::splitFactor(n)) return {};
    const int64_t L = wholeRowLength(n, primeRowsAbove);
    if (L <= longestWholeRow || !isPrime(static_cast<uint64_t>(L)) || SplitTransform::padsRader(L, true)) return {};
    return failure("runComputation(): n = %lld has rows of the prime %lld, longer than the %lld elements that one rank "
                   "transforms whole, and the ranks share such a row only where %lld - 1 has a split. Giving up\n",
                   static_cast<long long>(n), static_cast<long long>(L), static_cast<long long>(longestWholeRow),
                   static_cast<long long>(L));
}

int64_t DistributedSplitTransform::wholeRowElements(int64_t n, int64_t primeRowsAbove)
{
    const int64_t L = wholeRowLength(n, primeRowsAbove);
    if (!L) return 0;
    // The one row of n1 = 1 below minThreaded is a short transform out of
    // place: a second row.
    const bool split = SplitTransform::splitFactor(n) != 0;
    const int64_t rows = L == n && n < SplitTransform::minThreaded ? 2 * L : L;
    return rows + SplitTransform::workElements(L, !split);
}

Status DistributedSplitTransform::make(const Communicator& comm, int64_t n, int threads, std::unique_ptr<DistributedSplitTransform>* made,
                                       RowPairing pairing, int64_t exchangeBuffer, int64_t primeRowsAbove,
                                       int64_t longestWholeRow)
{
    made->reset();
    int64_t n1 = 1, n2 = n;
    cut(n, &n1, &n2);
    std::unique_ptr<DistributedSplitTransform> t(
        new DistributedSplitTransform(comm, n1, n2, SplitTransform::columnWidth(n, primeRowsAbove), pairing));
    const int P = comm.size(), r = comm.rank();
    t->slotAt_ = slotStarts(t->rows_, t->columns_, r);
    // The tile (s, r) leaves slot s, the tile (r, s) arrives there.
    for (int s = 0; s < P; ++s) {
        t->sent_.push_back(t->rows_.size(s) * t->columns_.size(r));
        t->received_.push_back(t->rows_.size(r) * t->columns_.size(s));
    }

    // As on one process: each short transform planned for one thread,
    // the columns out of place in batches of the split's width, the rows
    // in place; whole rows as the one process makes them, on the ranks
    // that hold rows.
    const bool split = SplitTransform::splitFactor(n) != 0;
    const bool wholeRows = wholeRowLength(n, primeRowsAbove) != 0;
    const bool holdsRows = t->rows_.size(r) > 0;
    Status status = wholeRowsFit(n, primeRowsAbove, longestWholeRow);
    const int plannerThreads = X(planner_nthreads)();
    X(plan_with_nthreads)(1);
    if (status && n1 > 1) status = ShortTransform::make(n1, false, &t->columnTransform_, t->width_);
    if (status && !wholeRows) status = ShortTransform::make(n2, true, &t->rowTransform_);
    X(plan_with_nthreads)(plannerThreads);
    // The one row of an n that the one process's memory mode gives to
    // FFTW's plan of the whole length (no split, and none of Bluestein's
    // steps in that plan: SplitTransform::takes) takes the same plan.
    const bool library = !split && n1 == 1 && !SplitTransform::takes(n);
    if (status && wholeRows && holdsRows) {
        const size_t bytes = sizeof(Complex) * static_cast<size_t>(n2);
        t->row_ = static_cast<Complex*>(X(malloc)(bytes));
        if (!t->row_) status = failure("rank %d of %d: no memory for the transform's row\n", r, P);
        if (status && split) {
            status = SplitTransform::makePrimeRows(n2, threads, &t->primeRows_);
        } else if (status && !library) {
            std::unique_ptr<SplitTransform> whole;
            status = SplitTransform::make(n2, threads, &whole, true, SplitTransform::longPrimeRow, true);
            t->primeRows_ = std::move(whole);
        }
        if (status && (library || !t->primeRows_->inPlace())) {
            t->rowOut_ = static_cast<Complex*>(X(malloc)(bytes));
            if (!t->rowOut_) status = failure("rank %d of %d: no memory for the transform's row\n", r, P);
        }
        if (status && library) {
            // Out of place, FFTW_ESTIMATE, on the planner's threads, as
            // mkplan and the background plan make it.
            X(iodim64) dim{n, 1, 1};
            X(iodim64) loop{1, 1, 1};
            t->plan_ = X(plan_guru64_dft)(1, &dim, 1, &loop, t->row_, t->rowOut_, FFTW_FORWARD, FFTW_ESTIMATE);
            if (!t->plan_) status = failure("rank %d of %d: plan creation failed\n", r, P);
        }
    }
    int64_t longestSlot = 0;
    for (int q = 0; q < P; ++q) {
        const std::vector<int64_t> at = slotStarts(t->rows_, t->columns_, q);
        for (int s = 0; s < P; ++s) longestSlot = std::max(longestSlot, at[static_cast<size_t>(s) + 1] - at[static_cast<size_t>(s)]);
    }
    if (status) status = SlotExchange::make(comm, t->slotAt_, longestSlot, &t->exchange_, exchangeBuffer);
    if (status) {
        t->scratch_ = std::max(t->columnTransform_ ? t->columnTransform_->scratchElements() : 0,
                               t->rowTransform_ ? t->rowTransform_->scratchElements() : 0);
        // A thread's buffer: its batch of rows of n2 (none where the rows
        // go whole, one at a time), or w columns of n1 gathered and w
        // transformed (the column transform is out of place), then the
        // short transforms' scratch.
        t->rowBatch_ = rowBatch(n2, t->width_);
        const int64_t rows = wholeRows ? 0 : t->rowBatch_ * n2;
        t->scratchAt_ = std::max(rows, 2 * t->width_ * n1);
        status = makeThreadBuffers(comm, threads, t->scratchAt_ + t->scratch_, &t->buffers_);
    }
    // Every rank has its plans, or all stop.
    if (Status s = comm.agree(status); !s) return s;
    *made = std::move(t);
    return {};
}

DistributedSplitTransform::~DistributedSplitTransform()
{
    freeThreadBuffers(&buffers_);
    X(free)(row_);
    X(free)(rowOut_);
    if (plan_) X(destroy_plan)(plan_);
}

Status DistributedSplitTransform::execute(Complex* share, const Status& local) const
{
    if (Status s = comm_.agree(local); !s) return s;
    transformColumns(share);
    if (Status s = exchange_->exchange(share, sent_.data(), received_.data(), {}); !s) return s;
    transformRows(share);
    return {};
}

Status DistributedSplitTransform::executeFromRows(Complex* share, const Status& local) const
{
    // By rows, slot s holds the tile (r, s) that the transpose to rows
    // brings in; it leaves for s, and the tile (s, r) takes its place.
    if (Status s = exchange_->exchange(share, received_.data(), sent_.data(), local); !s) return s;
    return execute(share);
}

void DistributedSplitTransform::transformColumns(Complex* share) const
{
    // Columns of one element: the one row is the whole transform.
    if (n1_ == 1) return;
    const int P = comm_.size(), me = comm_.rank();
    // Column i of this rank is, in slot s, rows_.size(s) consecutive
    // elements: those of rank s's rows.
    const auto each = [&](int64_t i, auto move) {
        for (int s = 0; s < P; ++s) {
            const int64_t a = rows_.size(s);
            const int64_t* rows = rows_.rows(s);
            Complex* at = share + slotAt_[static_cast<size_t>(s)] + i * a;
            for (int64_t t = 0; t < a; ++t) move(at[t], rows[t]);
        }
    };
    transformColumnBatches(
        *columnTransform_, twiddles_, n1_, width_, columns_.begin(me), columns_.size(me), buffers_, scratchAt_,
        [&](int64_t i, Complex* column) {
            each(i, [column](const Complex& x, int64_t j1) { std::memcpy(column[j1], x, sizeof(Complex)); });
        },
        [&](int64_t i, const Complex* column) {
            each(i, [column](Complex& x, int64_t k1) { std::memcpy(x, column[k1], sizeof(Complex)); });
        });
}

void DistributedSplitTransform::transformRows(Complex* share) const
{
    const int P = comm_.size(), me = comm_.rank();
    const int64_t n2 = n2_, a = rows_.size(me);
    if (row_) {
        // Each row gathered into the one row buffer, transformed with
        // every thread on it, and put back.
        for (int64_t f = 0; f < a; ++f) {
            for (int c = 0; c < P; ++c) {
                const Complex* from = share + slotAt_[static_cast<size_t>(c)] + f;
                const int64_t first = columns_.begin(c), count = columns_.size(c);
#pragma omp parallel for schedule(static)
                for (int64_t i = 0; i < count; ++i) std::memcpy(row_[first + i], from[i * a], sizeof(Complex));
            }
            Complex* transformed = row_;
            if (plan_) {
                X(execute_dft)(plan_, row_, rowOut_);
                transformed = rowOut_;
            } else if (primeRows_->inPlace()) {
                primeRows_->executeInPlace(row_);
            } else {
                primeRows_->execute(row_, rowOut_);
                transformed = rowOut_;
            }
            for (int c = 0; c < P; ++c) {
                Complex* to = share + slotAt_[static_cast<size_t>(c)] + f;
                const int64_t first = columns_.begin(c), count = columns_.size(c);
#pragma omp parallel for schedule(static)
                for (int64_t i = 0; i < count; ++i) std::memcpy(to[i * a], transformed[first + i], sizeof(Complex));
            }
        }
        return;
    }
    // This rank's row number f is, in slot c, element f of each of the
    // slot's columns, a apart: rows gathered together read neighbours.
    const int64_t together = rowBatch_;
#pragma omp parallel num_threads(static_cast<int>(buffers_.size()))
    {
        Complex* const buffer = buffers_[static_cast<size_t>(omp_get_thread_num())];
        Complex* const scratch = buffer + scratchAt_;
#pragma omp for schedule(dynamic, 1)
        for (int64_t f = 0; f < a; f += together) {
            const int64_t m = std::min(together, a - f);
            for (int c = 0; c < P; ++c) {
                const Complex* from = share + slotAt_[static_cast<size_t>(c)] + f;
                for (int64_t i2 = columns_.begin(c); i2 < columns_.end(c); ++i2, from += a)
                    for (int64_t i = 0; i < m; ++i) std::memcpy(buffer[i * n2 + i2], from[i], sizeof(Complex));
            }
            for (int64_t i = 0; i < m; ++i) rowTransform_->execute(buffer + i * n2, buffer + i * n2, scratch);
            for (int c = 0; c < P; ++c) {
                Complex* to = share + slotAt_[static_cast<size_t>(c)] + f;
                for (int64_t i2 = columns_.begin(c); i2 < columns_.end(c); ++i2, to += a)
                    for (int64_t i = 0; i < m; ++i) std::memcpy(to[i], buffer[i * n2 + i2], sizeof(Complex));
            }
        }
    }
}
