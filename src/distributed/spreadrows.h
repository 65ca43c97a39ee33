// The transform of an n without a split whose rows are too long for one
// rank, each row spread over all the ranks.
//
// The one process takes such an n (splittransform.h) as n1 = c rows of a
// prime p (n = c p, c < 16: p columns of c, their twiddles, then each row
// through Rader's transform of p), or as the prime n itself (n1 = 1, one
// row).  Where a row is longer than a rank takes whole
// (DistributedSplitTransform::maxWholeRow) and Rader's algorithm takes it
// by a transform of p - 1 (not zero-padded), the few rows cannot be
// shared out row by row: a row of 2^24 elements is 512 MiB, and one of
// p = 910933483 (n = 5 p) 29 GB.  Here every rank holds a block of each
// row instead:
//
//   input:  rank r holds the columns j2 of its block (Blocks(n2, P, w),
//           w the one process's batch width), each whole, so that it
//           transforms them and applies their twiddles where they lie,
//           in the one process's batches.  Row j1's element j2 lies at
//           j1 W + (j2 - first column): the rows one after the other, W
//           apart.
//   rows:   each row k1 in turn through DistributedRader (Rader's
//           algorithm over all the ranks, with the bits of the one
//           process's), from the row's place in the share back into it.
//   output: the pairs a scan reads together lie on one rank.  Element
//           k = k1 + n1 k2 pairs with n - 1 - k (twisted), which is
//           element n2 - 1 - k2 of row n1 - 1 - k1, or with n - k
//           (mirror), element n2 - 1 - k2 of row n1 - k1, but in row 0
//           element n2 - k2 of row 0 itself.  So the outputs k2 of a row
//           fall into (n2 + 1) / 2 classes, {t, n2 - 1 - t}, or in row 0
//           mirrored {0} and {t, n2 - t}: a pair's two elements are in
//           the same class t of their rows.  The classes go in blocks
//           (Blocks((n2 + 1) / 2, P)) to the ranks, the same block in
//           every row: rank r holds, of row k1, the two members of each
//           of its classes, at k1 W + 2 (t - first class) + (0 for the
//           smaller k2, 1 for the larger).
//
// W is the longer of a rank's columns and its classes' members, so the
// share is about n / P, and Rader's transform of the rows takes about
// three arrays of p / P beside it (DistributedRader::workElements).  The
// transform has the bits of the one process's for every rank count and
// thread count.
#pragma once

#include "distributed/blocks.h"
#include "distributed/communicator.h"
#include "distributed/distributedrader.h"
#include "distributed/distributedsplit.h"
#include "distributed/rowcut.h"
#include "fft/shorttransform.h"
#include "fft/splittwiddles.h"
#include "precision/profile.h"
#include "type/status.h"

#include <cstdint>
#include <memory>
#include <vector>

class SpreadRowsTransform {
public:
    // n is taken by this transform rather than by DistributedSplitTransform:
    // no split, rows of a prime L (or the prime n) longer than
    // longestWholeRow, by Rader's transform of L - 1 with a split.
    static bool takes(int64_t n, int64_t longestWholeRow = DistributedSplitTransform::maxWholeRow);

    // The transform of n (takes(n, anything) but for the length: the
    // tests take short rows) over comm's ranks (comm outlives it), on
    // `threads` threads a rank, its outputs laid out for pairing.  rows:
    // Rader's transform of the rows, made here where *rows is empty and
    // kept there for the next transform of the same n (it holds the
    // kernel, a transform's work to make).  Every rank makes it, and all
    // fail when one does.
    static Status make(const Communicator& comm, int64_t n, int threads, RowPairing pairing,
                       std::shared_ptr<const DistributedRader>* rows, std::unique_ptr<SpreadRowsTransform>* made);

    // The elements rank r of P keeps beside its share for the transform
    // of n on `threads` threads, and its share: for the memory check.
    static int64_t workElements(int64_t n, int ranks, int threads);
    static int64_t shareElements(int64_t n, int ranks, int r);

    SpreadRowsTransform(const SpreadRowsTransform&) = delete;
    SpreadRowsTransform& operator=(const SpreadRowsTransform&) = delete;
    ~SpreadRowsTransform();

    int64_t n() const { return n1_ * n2_; }
    int64_t n1() const { return n1_; }
    int64_t n2() const { return n2_; }
    const Blocks& columns() const { return columns_; }
    int64_t shareElements() const { return n1_ * stride_; }

    // The position of input element x[j], j mod n2 among this rank's
    // columns, and the step from element j to j + 1 of the same row.
    int64_t inputPosition(int64_t j) const { return (j / n2_) * stride_ + j % n2_ - columns_.begin(comm_.rank()); }
    int64_t inputStride(int64_t) const { return 1; }

    // The rank that holds output element X[k], and its position there
    // (asked on that rank).
    int outputOwner(int64_t k) const { return classes_.owner(classOf(k % n1_, k / n1_)); }
    // The same, and the end of the run of outputs from k that it holds
    // (by k; by k2 along row k1): a rank's block of classes is a range of
    // k2 in the first half of every row and one in the second, so the
    // passes over the outputs walk a few runs a rank, not every index.
    int outputOwner(int64_t k, int64_t* end) const;
    int rowOwner(int64_t k1, int64_t k2, int64_t* end) const;
    int64_t outputPosition(int64_t k) const
    {
        const int64_t k1 = k % n1_, k2 = k / n1_, t = classOf(k1, k2);
        return k1 * stride_ + 2 * (t - classes_.begin(comm_.rank())) + (k2 == t ? 0 : 1);
    }
    // visit(k) for every output element this rank holds, in pieces of
    // `piece` classes of a row on the threads.
    template <class Visit> void forEachOutput(int64_t piece, Visit visit) const;

    // The transform in place in share (shareElements() elements): the
    // input and output laid out as above.  local is this rank's outcome
    // of the work before: the ranks agree on it first, and none
    // transforms when any failed.
    Status execute(Complex* share, const Status& local = {}) const;

private:
    SpreadRowsTransform(const Communicator& comm, int64_t n1, int64_t n2, int64_t width, RowPairing pairing);
    // The class of output k2 of row k1.
    int64_t classOf(int64_t k1, int64_t k2) const
    {
        if (k1 == 0 && pairing_ == RowPairing::mirror) return k2 <= n2_ - k2 ? k2 : n2_ - k2;
        return k2 <= n2_ - 1 - k2 ? k2 : n2_ - 1 - k2;
    }
    // The larger member of class t of row k1 (t itself for a class of one).
    int64_t largerOf(int64_t k1, int64_t t) const
    {
        if (k1 == 0 && pairing_ == RowPairing::mirror) return t == 0 ? 0 : n2_ - t;
        return n2_ - 1 - t;
    }

    const Communicator& comm_;
    int64_t n1_, n2_, width_;
    RowPairing pairing_;
    Blocks columns_, classes_;
    int64_t stride_ = 0;  // W: a row's place in the share
    SplitTwiddles twiddles_;
    std::unique_ptr<ShortTransform> columnTransform_;
    std::shared_ptr<const DistributedRader> rows_;
    int64_t scratchAt_ = 0;
    std::vector<Complex*> buffers_;  // one per thread, for the columns
};

template <class Visit> void SpreadRowsTransform::forEachOutput(int64_t piece, Visit visit) const
{
    const int me = comm_.rank();
    const int64_t first = classes_.begin(me), count = classes_.size(me), pieces = (count + piece - 1) / piece;
#pragma omp parallel for schedule(dynamic, 1)
    for (int64_t x = 0; x < n1_ * pieces; ++x) {
        const int64_t k1 = x / pieces, from = first + (x % pieces) * piece, to = std::min(first + count, from + piece);
        for (int64_t t = from; t < to; ++t) {
            visit(k1 + n1_ * t);
            const int64_t larger = largerOf(k1, t);
            if (larger != t) visit(k1 + n1_ * larger);
        }
    }
}
