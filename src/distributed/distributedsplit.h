// The forward transform of length n = n1 n2 (splittransform.h) over the
// ranks of a communicator, each holding a share of the array.
//
// With j = j1 n2 + j2 and k = k1 + n1 k2 the transform is n2 transforms of
// length n1 (the columns j2), the twiddles w_n^(j2 k1), and n1 transforms
// of length n2 (the rows k1).  Rank r holds, on input, the columns j2 of
// its block of columns (Blocks(n2, P, w), w the split's batch width), each
// whole; it transforms them and applies their twiddles where they lie.
// One transpose (slotexchange.h) then gives each rank its rows k1 (a
// RowCut: a block of rows, and with a pairing the rows paired with them),
// each whole, which it transforms in turn.  The output stays where the
// rows are: rank r holds X[k] for the k with k mod n1 in its rows, and
// with a pairing the conjugate partner of each.  Every column and row goes through the same short
// transform, the same twiddles and, for the columns, the same batches as
// on one process, so the output has the same bits as SplitTransform's for
// every P and thread count.  An input held by rows instead (rank r with
// its rows j1: without a pairing, one range of the global index) takes a
// transpose more (executeFromRows).
//
// A rank's share is P slots, slot s for the tile that it exchanges with
// rank s (slotexchange.h), as long as the longer of the two: tile (s, c) holds the rows j1 of
// rank s and the columns j2 of column block c, column by column (the rows,
// in increasing order, the faster index).  So on input the positions of a
// column in slot s are consecutive, and on output, in slot c, the
// positions of rank r's X[k1 + n1 k2] for k2 in column block c run through
// k in increasing order.
// Where n has no split (SplitTransform::splitFactor) the cut is the one
// process's: for the rows of a prime (n = c p, SplitTransform::
// primeRowLength) n1 = c and n2 = p, with the one process's column
// batches, twiddles and row transforms (each row on one thread by a short
// transform of p, or in turn through the transform of p made alone, on
// all the threads: SplitTransform::shortPrimeRows); for any other n (a
// prime, or a length that one short transform takes) n1 = 1: the columns
// are single elements, taken as they are, and the one row is the whole
// transform of length n as the run's one process makes it (SplitTransform
// ::make alone), gathered on the rank that holds it.  Ranks that hold no
// row (n1 < P, or n1 = 1) hold their columns, and take part in the
// transpose.
//
// Where n has no split a rank transforms a row whole up to
// longestWholeRow elements.  A longer one whose transform is Rader's
// algorithm by a transform of p - 1 (not zero-padded) takes Rader's
// transform over all the ranks instead, each row spread over them
// (spreadrows.h): wholeRowsFit says which n this transform cannot take,
// and make refuses them.  (A split's long prime side has 16 rows or more,
// which the ranks share row by row.)
#pragma once

#include "distributed/blocks.h"
#include "distributed/communicator.h"
#include "distributed/rowcut.h"
#include "distributed/slotexchange.h"
#include "fft/shorttransform.h"
#include "fft/splittransform.h"
#include "fft/splittwiddles.h"
#include "precision/profile.h"
#include "type/status.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

class DistributedSplitTransform {
public:
    // The transform of length n over comm's ranks (comm outlives it), on
    // `threads` threads a rank, its rows cut for pairing
    // (rowcut.h); its transpose receives into a buffer of at most
    // exchangeBuffer elements (slotexchange.h).  Every rank makes it, and
    // all fail when one does.
    // A prime row length n2 above primeRowsAbove (SplitTransform's
    // longPrimeRow but in the tests) goes through Rader's transform of the
    // in-place split (SplitTransform::makePrimeRows), one row at a time with
    // every thread on it, as on one process.
    // threads: the rank's own (RUNSTEPS_THREADS), which size its per-thread
    // buffers and run its prime rows.
    // longestWholeRow: the longest row a rank transforms whole
    // (maxWholeRow but in the tests).
    static Status make(const Communicator& comm, int64_t n, int threads, std::unique_ptr<DistributedSplitTransform>* made,
                       RowPairing pairing = RowPairing::none, int64_t exchangeBuffer = SlotExchange::bufferElements,
                       int64_t primeRowsAbove = SplitTransform::longPrimeRow, int64_t longestWholeRow = maxWholeRow);

    // The longest row of a prime that one rank transforms whole, with all
    // its threads: 2^24 elements, the row itself 512 MiB, and Rader's
    // kernel and work array twice that beside the rank's share.
    static constexpr int64_t maxWholeRow = int64_t{1} << 24;

    // The cut of n: n1 columns' length and n2 rows' length (the split's,
    // the rows of a prime's, or n1 = 1).
    static void cut(int64_t n, int64_t* n1, int64_t* n2);

    // The rows the transform of n takes whole on a rank, each in turn on
    // all its threads through a transform of its own (a split's long prime
    // side, the rows of a prime that are no short transforms, or the one
    // row of n1 = 1): their length, 0 where the rows are short transforms
    // on one thread each.
    static int64_t wholeRowLength(int64_t n, int64_t primeRowsAbove = SplitTransform::longPrimeRow);
    // n has a split, or its whole rows are not longer than
    // longestWholeRow, or are taken by Rader's zero-padded convolution
    // (whose length the one process bounds); otherwise a failure that
    // names the limit.
    static Status wholeRowsFit(int64_t n, int64_t primeRowsAbove = SplitTransform::longPrimeRow,
                               int64_t longestWholeRow = maxWholeRow);
    // Elements a rank that holds rows keeps for its whole rows beside its
    // share: the gathered row (and a second for a transform out of place),
    // and the row transform's kernels and work (SplitTransform::
    // workElements); 0 without whole rows.
    static int64_t wholeRowElements(int64_t n, int64_t primeRowsAbove = SplitTransform::longPrimeRow);

    DistributedSplitTransform(const DistributedSplitTransform&) = delete;
    DistributedSplitTransform& operator=(const DistributedSplitTransform&) = delete;
    ~DistributedSplitTransform();

    int64_t n() const { return n1_ * n2_; }
    int64_t n1() const { return n1_; }
    int64_t n2() const { return n2_; }
    const RowCut& rows() const { return rows_; }
    const Blocks& columns() const { return columns_; }
    // The mean relative gain common to the outputs: SplitTransform's of
    // the same n where n has a split (the same short transforms, added).
    // Where rows are taken whole (n1 = 1, or long rows of a prime), only
    // the ranks that hold rows know their transform's gain (none for
    // FFTW's plan of the one row).
    Real gain() const
    {
        return (columnTransform_ ? columnTransform_->gain() : 0) +
               (primeRows_ ? primeRows_->gain() : rowTransform_ ? rowTransform_->gain() : 0);
    }

    // Rows of n2 a thread gathers and transforms together, for a split of
    // batch width `width`: the width, but one where a row alone is past
    // the cache a batch is meant for (2^16 elements): a second row would
    // only add n2 elements to every thread's buffer, some 3 MB at n2 =
    // 101833.  Each row goes through the same short transform either way,
    // so the bits are the same.
    static int64_t rowBatch(int64_t n2, int64_t width) { return n2 >= (int64_t{1} << 16) ? 1 : width; }

    // Elements of a rank's share: the caller's array, one per rank.
    int64_t shareElements() const { return slotAt_.back(); }

    // Where each of rank r's slots starts in its share, and (last) the
    // share's length: slot s as long as the longer of the tiles (s, r),
    // held before the transpose, and (r, s), held after it.  A rank
    // without rows keeps its columns' tiles alone.
    static std::vector<int64_t> slotStarts(const RowCut& rows, const Blocks& columns, int r);
    // Where this rank's slot c starts in its share.
    int64_t slotStart(int c) const { return slotAt_[static_cast<size_t>(c)]; }

    // The position in this rank's share of input element x[j], j mod n2 in
    // this rank's columns.
    int64_t inputPosition(int64_t j) const
    {
        const int64_t j1 = j / n2_, j2 = j % n2_;
        const int s = rows_.owner(j1);
        return slotAt_[static_cast<size_t>(s)] + (j2 - columns_.begin(comm_.rank())) * rows_.size(s) + rows_.index(j1);
    }

    // The step from input element j to j + 1 of the same row j1 = j / n2
    // (the rows of its slot).
    int64_t inputStride(int64_t j1) const { return rows_.size(rows_.owner(j1)); }

    // The position of output element X[k], k mod n1 in this rank's rows,
    // and the rank that holds it.
    int64_t outputPosition(int64_t k) const { return byRows(k % n1_, k / n1_); }
    int outputOwner(int64_t k) const { return rows_.owner(k % n1_); }
    // visit(k) for every output element of this rank's rows, in pieces of
    // `piece` of a row on the threads.
    template <class Visit> void forEachOutput(int64_t piece, Visit visit) const
    {
        const int64_t count = rows_.size(comm_.rank()), pieces = (n2_ + piece - 1) / piece;
        const int64_t* mine = rows_.rows(comm_.rank());
#pragma omp parallel for schedule(dynamic, 1)
        for (int64_t x = 0; x < count * pieces; ++x) {
            const int64_t k1 = mine[x / pieces], from = (x % pieces) * piece, to = std::min(n2_, from + piece);
            for (int64_t k2 = from; k2 < to; ++k2) visit(k1 + n1_ * k2);
        }
    }

    // The transform in place in share (shareElements() elements): the
    // input by columns, the output by rows, as above.  local is this
    // rank's outcome of the work before (the makers'): the ranks agree on
    // it first, and none transforms when any failed.
    Status execute(Complex* share, const Status& local = {}) const;

    // The same from an input held by rows: rank r holds x[j] for the j
    // with j / n2 among its rows (rows().rows(r); without a pairing the
    // range [rows().leadBegin(r) n2, rows().leadEnd(r) n2) of the global
    // index), at inputByRowsPosition(j).  A first transpose takes it to the
    // columns (the tiles lie as the second transpose leaves them: the
    // exchange runs the other way); then execute.
    int64_t inputByRowsPosition(int64_t j) const { return byRows(j / n2_, j % n2_); }
    Status executeFromRows(Complex* share, const Status& local = {}) const;

private:
    DistributedSplitTransform(const Communicator& comm, int64_t n1, int64_t n2, int64_t width, RowPairing pairing);
    void transformColumns(Complex* share) const;
    void transformRows(Complex* share) const;
    // The position of row i1 (of this rank's rows), column i2 in the
    // layout by rows.
    int64_t byRows(int64_t i1, int64_t i2) const
    {
        const int c = columns_.owner(i2);
        return slotAt_[static_cast<size_t>(c)] + (i2 - columns_.begin(c)) * rows_.size(comm_.rank()) + rows_.index(i1);
    }

    const Communicator& comm_;
    int64_t n1_, n2_, width_;
    RowCut rows_;
    Blocks columns_;
    std::vector<int64_t> slotAt_;  // slotStarts of this rank
    SplitTwiddles twiddles_;
    std::unique_ptr<ShortTransform> columnTransform_, rowTransform_;
    // Whole rows, each in turn on all the threads (on a rank that holds
    // rows), or none: rowTransform_ on each thread.
    std::shared_ptr<const SplitTransform> primeRows_;
    // Where a thread's buffer holds the short transforms' scratch: past
    // its rows (none with primeRows_) or its gathered and transformed
    // columns, whichever is longer.
    int64_t scratchAt_ = 0;
    int64_t rowBatch_ = 1;  // rowBatch(n2, width)
    Complex* row_ = nullptr;     // with primeRows_: the one row gathered
    Complex* rowOut_ = nullptr;  // and its transform, for a row transform out of place
    Plan plan_ = nullptr;        // or FFTW's plan of the one row, from row_ to rowOut_
    std::unique_ptr<SlotExchange> exchange_;
    int64_t scratch_ = 0;
    std::vector<Complex*> buffers_;  // one per thread
    std::vector<int64_t> sent_, received_;
};
