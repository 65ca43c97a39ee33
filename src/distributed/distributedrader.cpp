#include "distributed/distributedrader.h"

#include "arith/arith.h"
#include "distributed/rowcut.h"
#include "fft/outputgains.h"
#include "fft/raderkernel.h"
#include "fft/shorttransform.h"
#include "numtheory/checks.h"

#include <algorithm>
#include <cstring>

namespace {

// The kernel's roots are walked by blocks of this many elements a thread
// (the indexes on its stack).
constexpr int64_t rootBlock = int64_t{1} << 12;

}  // namespace

template <class F> void DistributedRader::forEachOutput(F&& f) const
{
    const int P = comm_.size(), me = comm_.rank();
    const int64_t a = inner_->rows().size(me);
    for (int c = 0; c < P; ++c) {
        const int64_t first = inner_->slotStart(c), last = first + inner_->columns().size(c) * a;
#pragma omp parallel for schedule(static) num_threads(threads_)
        for (int64_t at = first; at < last; ++at) f(at);
    }
}

Status DistributedRader::make(const Communicator& comm, int64_t p, int threads, std::unique_ptr<DistributedRader>* made,
                              bool keepKernel, int64_t primeRowsAbove, int64_t exchangeBudget)
{
    made->reset();
    const int P = comm.size(), r = comm.rank();
    // The same on every rank: all refuse together.
    if (p < 3 || !isPrime(static_cast<uint64_t>(p)))
        return failure("Rader's transform over the ranks: %lld is not an odd prime\n", static_cast<long long>(p));
    const int64_t m = p - 1;
    if (!SplitTransform::splitFactor(m))
        return failure("Rader's transform over the ranks: p - 1 = %lld of p = %lld has no split\n",
                       static_cast<long long>(m), static_cast<long long>(p));
    if (SplitTransform::padsRader(p))
        return failure("Rader's transform over the ranks: p = %lld takes the zero-padded convolution, which is not "
                       "spread over ranks\n",
                       static_cast<long long>(p));
    std::unique_ptr<DistributedRader> t(new DistributedRader(comm));
    t->p_ = p;
    t->threads_ = threads > 0 ? threads : 1;
    t->generator_ = static_cast<int64_t>(findLeastPrimitiveRoot(static_cast<uint64_t>(p)));
    t->inverseGenerator_ = lpow_mod(t->generator_, p - 2, p);
    if (Status s = DistributedSplitTransform::make(comm, m, t->threads_, &t->inner_, RowPairing::none,
                                                   SlotExchange::bufferElements, primeRowsAbove);
        !s)
        return s;

    // Local from here on; agreed at the kernel's transform.
    Status status = LayoutExchange::make(comm, t->threads_, &t->exchange_, exchangeBudget);
    const auto share = static_cast<size_t>(t->inner_->shareElements());
    t->keepKernel_ = keepKernel;
    for (Complex** a : {&t->work_, &t->second_, &t->kernel_}) {
        if (!status || (a == &t->kernel_ && !keepKernel)) break;
        *a = static_cast<Complex*>(X(malloc)(sizeof(Complex) * std::max<size_t>(share, 1)));
        if (!*a) status = failure("rank %d of %d: no memory for Rader's arrays over the ranks\n", r, P);
    }
    // The gains.  Above maxPadded one process takes them from the gain of
    // the transform of m by rule; up to it it measures them on random input
    // at plan time, which its own transform here repeats bit for bit.
    if (status) {
        if (p > SplitTransform::maxPadded) {
            raderGains(t->inner_->gain(), p, &t->gain_, &t->dcCorrection_);
        } else {
            std::shared_ptr<const SplitTransform> here;
            status = SplitTransform::makePrimeRows(p, t->threads_, &here, primeRowsAbove);
            if (status) {
                t->gain_ = here->gain();
                t->dcCorrection_ = here->dcCorrection();
            }
        }
    }
    // The kernel once, or at each transform.
    if (Status s = keepKernel ? t->makeKernel(t->kernel_, status) : comm.agree(status); !s) return s;
    *made = std::move(t);
    return {};
}

Status DistributedRader::makeKernel(Complex* into, const Status& local) const
{
    // v[c] = w_p^(h^-c) where the inner transform takes its input, that
    // transform, and the kernel from it in place, where it lies.
    const int64_t p = p_, m = p - 1;
    if (local) {
        const LocalWalk roots = inputWalk(inverseGenerator_);
#pragma omp parallel num_threads(threads_)
        {
            int64_t index[rootBlock], here[rootBlock];
#pragma omp for schedule(dynamic, 1)
            for (int64_t first = 0; first < roots.count; first += rootBlock) {
                const int64_t last = std::min(first + rootBlock, roots.count);
                roots.fill(first, last, index, here);
                for (int64_t i = 0; i < last - first; ++i) forwardRoot(index[i], p, &into[here[i]][0], &into[here[i]][1]);
            }
        }
    }
    if (Status s = inner_->execute(into, local); !s) return s;
    const Real modulus = raderModulus(m, p);
    forEachOutput([into, modulus](int64_t at) { raderKernelElement(into[at], modulus, &into[at][0], &into[at][1]); });
    if (inner_->rows().owner(0) == comm_.rank()) {
        const int64_t at = inner_->outputPosition(0);
        into[at][0] = raderKernelFirst(m);
        into[at][1] = 0;
    }
    return {};
}

DistributedRader::~DistributedRader()
{
    for (Complex* a : {work_, second_, kernel_}) X(free)(a);
}

int64_t DistributedRader::workElements(int64_t p, int ranks, int threads, bool keepKernel)
{
    const int64_t m = p - 1, n1 = SplitTransform::splitFactor(m);
    if (!n1) return 0;
    const int64_t n2 = m / n1, w = SplitTransform::columnWidth(m);
    const int64_t share = int64_t{ranks} * RowCut(n1, ranks, RowPairing::none).largest() * Blocks(n2, ranks, w).largest();
    // The inner transform's: its transpose buffer, each thread's batch
    // and short transforms' scratch (taken as a row more), and a prime long
    // side's row with its Rader transform.
    const bool primeRows = SplitTransform::longSideByRader(m);
    const int64_t inner = SlotExchange::bufferElements +
                          int64_t{threads} * (std::max(primeRows ? 0 : w * n2, 2 * w * n1) + std::max(n1, n2)) +
                          (primeRows ? n2 + SplitTransform::workElements(n2) : 0);
    return (keepKernel ? 3 : 2) * share + LayoutExchange::bufferElements(ranks) + inner;
}

LocalWalk DistributedRader::inputWalk(int64_t base) const
{
    // This rank's columns j2 whole, column by column: j = j1 n2 + j2,
    // base^j stepping by base^n2 along a column.
    const DistributedSplitTransform& d = *inner_;
    const int64_t n1 = d.n1(), n2 = d.n2(), c0 = d.columns().begin(comm_.rank()), p = p_;
    const int64_t step = base ? lpow_mod(base, n2, p) : 0;
    LocalWalk walk;
    walk.count = d.columns().size(comm_.rank()) * n1;
    walk.fill = [&d, n1, n2, c0, p, base, step](int64_t first, int64_t last, int64_t* index, int64_t* here) {
        int64_t power = 0;
        for (int64_t t = first; t < last; ++t) {
            const int64_t j1 = t % n1, j = j1 * n2 + c0 + t / n1;
            if (base) power = t == first || j1 == 0 ? lpow_mod(base, j, p) : power * step % p;
            *index++ = base ? power : j;
            *here++ = d.inputPosition(j);
        }
    };
    return walk;
}

LocalWalk DistributedRader::outputWalk(int64_t base) const
{
    // This rank's rows k1 whole, row by row: k = k1 + n1 k2, base^k
    // stepping by base^n1 along a row.
    const DistributedSplitTransform& d = *inner_;
    const int me = comm_.rank();
    const int64_t n1 = d.n1(), n2 = d.n2(), p = p_;
    const int64_t step = base ? lpow_mod(base, n1, p) : 0;
    const int64_t* const rows = d.rows().rows(me);
    LocalWalk walk;
    walk.count = d.rows().size(me) * n2;
    walk.fill = [&d, rows, n1, n2, p, base, step](int64_t first, int64_t last, int64_t* index, int64_t* here) {
        int64_t power = 0;
        for (int64_t t = first; t < last; ++t) {
            const int64_t k2 = t % n2, k = rows[t / n2] + n1 * k2;
            if (base) power = t == first || k2 == 0 ? lpow_mod(base, k, p) : power * step % p;
            *index++ = base ? power : k;
            *here++ = d.outputPosition(k);
        }
    };
    return walk;
}

RowLayout DistributedRader::innerOutput() const
{
    const DistributedSplitTransform& d = *inner_;
    const int64_t n1 = d.n1();
    return {[&d, n1](int64_t k) { return d.rows().owner(k % n1); }, [&d](int64_t k) { return d.outputPosition(k); }};
}

Status DistributedRader::execute(const Complex* in, const RowLayout& input, Complex* out, const RowLayout& output,
                                 const Status& local) const
{
    if (Status s = comm_.agree(local); !s) return s;
    const int me = comm_.rank();
    const DistributedSplitTransform& d = *inner_;
    // x[0] to every rank.
    Complex x0;
    const int holder = input.owner(0);
    if (holder == me) std::memcpy(x0, in[input.position(0)], sizeof(Complex));
    MPI_Bcast(x0, 1, comm_.element(), holder, comm_.comm());
    // u[b] = x[h^b], where the inner transform takes it, and U.
    exchange_->gather(in, input, inputWalk(generator_), work_);
    if (Status s = d.execute(work_); !s) return s;
    // X[0] = x[0] + U[0], given the others' gain.
    Complex sum;
    const int first = d.rows().owner(0);
    if (first == me) std::memcpy(sum, work_[d.outputPosition(0)], sizeof(Complex));
    MPI_Bcast(sum, 1, comm_.element(), first, comm_.comm());
    sum[0] = x0[0] + sum[0];
    sum[1] = x0[1] + sum[1];
    matchFirstOutput(sum, dcCorrection_);
    // U V where U lies (V made afresh in the second array unless kept),
    // then into the inner transform's input layout, and its transform y.
    if (!keepKernel_)
        if (Status s = makeKernel(second_); !s) return s;
    Complex* const w = work_;
    const Complex* const kernel = keepKernel_ ? kernel_ : second_;
    forEachOutput([w, kernel](int64_t at) {
        const Real a = w[at][0], b = w[at][1];
        w[at][0] = a * kernel[at][0] - b * kernel[at][1];
        w[at][1] = a * kernel[at][1] + b * kernel[at][0];
    });
    exchange_->gather(work_, innerOutput(), inputWalk(0), second_);
    if (Status s = d.execute(second_); !s) return s;
    // X[h^k] = x[0] + y[k], y read backwards being the convolution.
    exchange_->scatter(second_, outputWalk(generator_), out, output, &x0);
    if (output.owner(0) == me) std::memcpy(out[output.position(0)], sum, sizeof(Complex));
    return {};
}
