// Accuracy of the transforms.  A sequence A is transformed forward, the
// transform divided by n is transformed back, and the result B should be A
// again.  The difference A - B is measured element by element in the 2-, 1-
// and infinity-norms of C^n, next to the same norms of A; the ratios of the
// two are the relative precision of the round trip.
#include "results/norms.h"

#include "parallel/threads.h"
#include "storage/mmap.h"
#include "arith/arith.h"
#include "type/type.h"

#include <cstdio>
#include <vector>

namespace {

// Denominators at most this large give a ratio of 0: a sequence that small
// has no meaningful relative error.  The threshold decides no digit of a
// printed norm, so it stays the binary64 value 1e-6 (widened exactly).
const Real ratioThreshold = static_cast<Real>(1e-6);

// A running maximum that moves only to strictly larger values, so it starts
// at 0 and a NaN never replaces it.
void raise(Real& max, Real x)
{
    if (x > max) max = x;
}

Real ratio(Real num, Real den, Real threshold) { return prof::rfabs(den) > threshold ? num / den : 0; }

// The norms of one class of positions (all, even or odd): sum of squares,
// sum of moduli and largest modulus.
struct Accumulator {
    RunningSum squares, moduli;
    Real max = 0;

    void add(Real s2, Real s)
    {
        squares.add(s2);
        moduli.add(s);
        raise(max, s);
    }
};

// Adds what another running sum has gathered: its sum and, negated, its
// compensation (the sum stands for sum - c).
void merge(RunningSum& total, const RunningSum& part)
{
    total.add(part.sum);
    total.add(-part.c);
}

// Everything the norms gather over a range of positions.
struct Gathered {
    Accumulator all, even, odd;
    RunningSum diffSquares, diffModuli;
    Real diffMax = 0;

    void add(const Complex* a, const Complex* b, int64_t begin, int64_t end, bool split)
    {
        for (int64_t i = begin; i < end; ++i) {
            const Real ar = a[i][0], ai = a[i][1];
            const Real dr = ar - b[i][0], di = ai - b[i][1];
            const Real d2 = dr * dr + di * di;
            const Real s2 = ar * ar + ai * ai;
            const Real d = prof::rsqrt(d2);
            const Real s = prof::rsqrt(s2);
            diffSquares.add(d2);
            diffModuli.add(d);
            raise(diffMax, d);
            all.add(s2, s);
            if (split) (i % 2 == 0 ? even : odd).add(s2, s);
        }
    }

    void merge(const Gathered& part)
    {
        for (auto [to, from] : {std::pair{&all, &part.all}, std::pair{&even, &part.even}, std::pair{&odd, &part.odd}}) {
            ::merge(to->squares, from->squares);
            ::merge(to->moduli, from->moduli);
            raise(to->max, from->max);
        }
        ::merge(diffSquares, part.diffSquares);
        ::merge(diffModuli, part.diffModuli);
        raise(diffMax, part.diffMax);
    }
};

// Maps basename + suffix as n Complex; a failure adds a line that names
// the file.
Status mapOperand(const char* basename, const char* suffix, int64_t n, Array* a)
{
    if (Status s = mapfile(suffix, basename, n, a); !s)
        return joined(s, failure("%s: unable to map file %s%s\n", "norm2diff()", basename, suffix));
    return {};
}

// The two operands of a comparison, mapped together; either both are
// mapped or neither is (a first mapping is released when the second fails).
struct Operands {
    Array a, b;

    Status map(const char* basename, const char* suffixA, const char* suffixB, int64_t n)
    {
        if (Status s = mapOperand(basename, suffixA, n, &a); !s) return s;
        if (Status s = mapOperand(basename, suffixB, n, &b); !s) {
            (void)a.release();
            return s;
        }
        return {};
    }
};

}  // namespace

Status computenormskahan(const RunConfig& run, const char* suffixA, const char* suffixB, Norms* measure, int split)
{
    const int64_t n = run.n;
    Gathered total;

    // An empty sequence has all its norms 0; there is nothing to map.
    if (n > 0) {
        Operands ops;
        if (Status s = ops.map(run.basename, suffixA, suffixB, n); !s) {
            *measure = Norms{};
            return s;
        }
        // One compensated state per block of positions, gathered in any
        // order by the threads and merged in block order: the sums have the
        // same bits for every thread count.  The first block's state is
        // taken as it is, so a sequence of a single block sums exactly as
        // one running sum over it.
        std::vector<Gathered> blocks(static_cast<size_t>(blockCount(n)));
        forEachBlock(n, [&](int64_t block, int64_t begin, int64_t end) {
            blocks[static_cast<size_t>(block)].add(ops.a.data(), ops.b.data(), begin, end, split != 0);
        });
        total = blocks[0];
        for (size_t k = 1; k < blocks.size(); ++k) total.merge(blocks[k]);
        if (Status s = releaseAfter({}, {&ops.a, &ops.b}); !s) return s;
    }
    const Accumulator &all = total.all, &even = total.even, &odd = total.odd;
    const RunningSum &diffSquares = total.diffSquares, &diffModuli = total.diffModuli;
    const Real diffMax = total.diffMax;

    measure->NDIFF_2 = prof::rsqrt(diffSquares.sum);
    measure->NBASE_2 = prof::rsqrt(all.squares.sum);
    measure->NDIFF_1 = diffModuli.sum;
    measure->NBASE_1 = all.moduli.sum;
    measure->NDIFF_0 = diffMax;
    measure->NBASE_0 = all.max;
    if (split) {
        measure->NBASE_2_even = prof::rsqrt(even.squares.sum);
        measure->NBASE_2_odd = prof::rsqrt(odd.squares.sum);
        measure->NBASE_1_even = even.moduli.sum;
        measure->NBASE_1_odd = odd.moduli.sum;
        measure->NBASE_0_even = even.max;
        measure->NBASE_0_odd = odd.max;
    }
    measure->invprec2 = ratio(measure->NDIFF_2, measure->NBASE_2, ratioThreshold);
    measure->invprec1 = ratio(measure->NDIFF_1, measure->NBASE_1, ratioThreshold);
    measure->invprec0 = ratio(measure->NDIFF_0, measure->NBASE_0, ratioThreshold);
    return {};
}
