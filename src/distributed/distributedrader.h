// Rader's transform of one prime row over the ranks of a communicator.
//
// For a prime p with generator h of the units modulo p and m = p - 1,
//
//   X[0] = x[0] + U[0],   X[h^k] = x[0] + y[k]   (0 <= k < m),
//
// with u[b] = x[h^b], U = DFT_m(u), y = DFT_m(U V) and V the kernel (the
// transform of v[c] = w_p^(h^-c) given its known modulus, divided by m:
// raderkernel.h): y read backwards is the cyclic convolution u * v.  This
// is SplitTransform's Rader algorithm (splittransform.h) step for step,
// with each array of m spread over the ranks: the transforms of m by
// DistributedSplitTransform (which has the one-process split's bits), the
// permutations x -> u and y -> X and the move of U V from the first
// transform's output layout into the second's input layout by
// LayoutExchange, and x[0], U[0] broadcast.  The products, the sums with
// x[0] and X[0]'s matching are the same operations on the same operands,
// so the output has the bits of SplitTransform::makePrimeRows(p)'s
// executeInPlace on the whole row for every rank count and thread count.
// The gains are those of the one-process transform too: above maxPadded
// by the rule of raderkernel.h from the gain of the transform of m (the
// same short transforms as one process's); up to it (lengths for tests)
// measured by each rank's own one-process transform at plan time.
//
// Only the unpadded kind: make refuses a p whose p - 1 has no split
// (SplitTransform::splitFactor) and a p that one process would take by
// the zero-padded convolution (SplitTransform::padsRader).
//
// The powers of h are walked in blocks, each from a power taken afresh,
// as executeRader does: no table of p entries anywhere.
//
// Memory per rank (workElements): three arrays of the inner transform's
// share, about m/P elements each (the convolution's work array, the
// second transform's array and the kernel; two where the kernel is made
// afresh at each transform: make's keepKernel); LayoutExchange's buffers
// (some 40 MiB whatever P); and the inner transform's own: its transpose
// buffer (32 MiB), its threads' batches and, for a prime long side n2,
// one row and that row's Rader transform (some 4 n2 elements).  Up to
// maxPadded, make also holds one process's transform of p for a moment.
// The caller's input and output arrays come on top.
#pragma once

#include "distributed/communicator.h"
#include "distributed/distributedsplit.h"
#include "distributed/layoutexchange.h"
#include "fft/splittransform.h"
#include "precision/profile.h"
#include "type/status.h"

#include <cstdint>
#include <memory>

class DistributedRader {
public:
    // Rader's transform of the odd prime p over comm's ranks (comm outlives
    // it), on `threads` threads a rank.  Every rank makes it, and all fail
    // when one does.  keepKernel: the kernel made once and kept, an array
    // of m/P a rank; without it, made afresh at each transform in the
    // second transform's array before that array is needed: a third less
    // memory for the kernel's roots and one inner transform more each
    // time (the same bits).  primeRowsAbove: for the transform of p - 1
    // inside (SplitTransform::longSideByRader), lower in the tests only;
    // exchangeBudget: LayoutExchange's, smaller in the tests for many rounds.
    static Status make(const Communicator& comm, int64_t p, int threads, std::unique_ptr<DistributedRader>* made,
                       bool keepKernel = true, int64_t primeRowsAbove = SplitTransform::longPrimeRow,
                       int64_t exchangeBudget = LayoutExchange::budgetElements);

    // The elements (Complex) a rank keeps for the transform of p over
    // `ranks` ranks with `threads` threads each, besides the caller's
    // arrays: an upper estimate for the memory check (0 for a p whose
    // p - 1 has no split, which make refuses).
    static int64_t workElements(int64_t p, int ranks, int threads, bool keepKernel = true);

    DistributedRader(const DistributedRader&) = delete;
    DistributedRader& operator=(const DistributedRader&) = delete;
    ~DistributedRader();

    // This rank's elements x[j] of the row, where input says, to this
    // rank's X[k], where output says.  The input is read whole before any
    // output is written: out may be in (a row transformed where it lies),
    // and otherwise in is left as it is.
    // local is this rank's outcome of the work before: the ranks agree on
    // it first, and none transforms when any failed.
    Status execute(const Complex* in, const RowLayout& input, Complex* out, const RowLayout& output,
                   const Status& local = {}) const;

    int64_t p() const { return p_; }
    Real gain() const { return gain_; }
    const DistributedSplitTransform& inner() const { return *inner_; }

private:
    DistributedRader(const Communicator& comm) : comm_(comm) {}
    // This rank's elements of the inner transform's input (output): each
    // walk element's index is base^j mod p for the element's own index j,
    // or j itself for base 0.
    LocalWalk inputWalk(int64_t base) const;
    LocalWalk outputWalk(int64_t base) const;
    // The inner transform's output, by index.
    RowLayout innerOutput() const;
    // The share's positions that hold output elements: count of them from
    // each slot's start.
    template <class F> void forEachOutput(F&& f) const;
    // The kernel into a share, where the inner transform leaves its output;
    // agrees on local first (at the inner transform).
    Status makeKernel(Complex* into, const Status& local = {}) const;

    const Communicator& comm_;
    int64_t p_ = 0, generator_ = 0, inverseGenerator_ = 0;
    int threads_ = 1;
    std::unique_ptr<DistributedSplitTransform> inner_;
    std::unique_ptr<LayoutExchange> exchange_;
    bool keepKernel_ = true;
    Complex *work_ = nullptr, *second_ = nullptr, *kernel_ = nullptr;  // shares of the inner transform
    Real gain_ = 0, dcCorrection_ = 0;
};
