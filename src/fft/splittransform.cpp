#include "fft/splittransform.h"

#include "arith/arith.h"
#include "fft/outputgains.h"
#include "fft/raderkernel.h"
#include "numtheory/checks.h"
#include "parallel/progress.h"

#include <omp.h>

#include <algorithm>
#include <cstring>

namespace {

// Elements (Complex) of one thread's gathered batch, at most: 2 MiB.
constexpr int64_t batchElements = int64_t{1} << 16;

int64_t smaller(int64_t a, int64_t b) { return a < b ? a : b; }

// Index walks of Rader's algorithm and the strided rows go by blocks of
// this many elements, each thread's from its own start.
constexpr int64_t walkBlock = int64_t{1} << 14;

inline void copy(Complex& to, const Complex& from) { std::memcpy(to, from, sizeof(Complex)); }

const Status planFailed = Status::failure("plan creation failed\n");
const Status noMemory = Status::failure("plan creation failed: no memory for the transform's buffers\n");

// count neighbouring strided sequences into rows of the buffer:
// buffer[k length + j] = from[j stride + k], j < length, k < count.  The
// elements are moved as bytes: a copy through the floating-point unit
// (the x87 one in the extended build) would cost several times as much.
void gather(const Complex* from, int64_t stride, int64_t length, int64_t count, Complex* buffer)
{
    for (int64_t j = 0; j < length; ++j, from += stride)
        for (int64_t k = 0; k < count; ++k) std::memcpy(buffer[k * length + j], from[k], sizeof(Complex));
}

// The inverse: to[j stride + k] = buffer[k length + j].
void scatter(const Complex* buffer, int64_t stride, int64_t length, int64_t count, Complex* to)
{
    for (int64_t j = 0; j < length; ++j, to += stride)
        for (int64_t k = 0; k < count; ++k) std::memcpy(to[k], buffer[k * length + j], sizeof(Complex));
}

// The least 7-smooth number >= x.
int64_t smoothAtLeast(int64_t x)
{
    int64_t best = int64_t{1} << 62;
    for (int64_t a = 1; a < best; a *= 7)
        for (int64_t b = a; b < best; b *= 5)
            for (int64_t c = b; c < best; c *= 3) {
                int64_t d = c;
                while (d < x) d *= 2;
                best = std::min(best, d);
            }
    return best;
}

// Rader's algorithm of the prime n by a zero-padded convolution (see
// maxPadded), rather than by a transform of n - 1.
bool paddedRader(int64_t n, bool alone)
{
    return n <= (alone ? SplitTransform::maxPaddedAlone : SplitTransform::maxPadded) &&
           findPrimeFactors(static_cast<uint64_t>(n - 1)).back() > ShortTransform::maxFactor;
}

}  // namespace

int64_t SplitTransform::splitFactor(int64_t n)
{
    if (n < minLength) return 0;
    int64_t best = 1;
    for (int64_t d = 2; d * d <= n; ++d)
        if (n % d == 0) best = d;
    return best >= minFactor ? best : 0;
}

bool SplitTransform::takes(int64_t n) { return n >= minLength || (n >= 1 && libraryTakesBluestein(n)); }

bool SplitTransform::longSideByRader(int64_t n, int64_t primeRowsAbove)
{
    const int64_t n1 = splitFactor(n);
    if (!n1) return false;
    const int64_t n2 = n / n1;
    return n2 >= primeRowsAbove && isPrime(static_cast<uint64_t>(n2));
}

int64_t SplitTransform::primeRowLength(int64_t n)
{
    if (n < minThreaded || splitFactor(n)) return 0;
    const auto p = static_cast<int64_t>(findPrimeFactors(static_cast<uint64_t>(n)).back());
    return p == n ? 0 : p;
}

bool SplitTransform::shortPrimeRows(int64_t n)
{
    const int64_t p = primeRowLength(n);
    return p && (p < minThreaded || (p < maxShortRow && n / p >= 8));
}

int64_t SplitTransform::columnWidth(int64_t n, int64_t primeRowsAbove)
{
    // The buffer gathers the columns and, unless the rows go one at a time
    // through a transform of their own on all the threads, the rows: the
    // width is the longer's.
    const int64_t n1 = splitFactor(n);
    if (n1) return batchWidth(longSideByRader(n, primeRowsAbove) ? n1 : n / n1);
    const int64_t p = primeRowLength(n);
    if (!p) return 1;
    return batchWidth(shortPrimeRows(n) ? p : n / p);
}

int64_t SplitTransform::workElements(int64_t n, bool alone)
{
    if (longSideByRader(n)) return workElements(n / splitFactor(n));
    if (n < minThreaded || splitFactor(n)) return 0;
    const int64_t p = static_cast<int64_t>(findPrimeFactors(static_cast<uint64_t>(n)).back());
    if (p == n) {
        // Up to maxPadded Rader's gains are measured on an input and an
        // output of n at plan time.
        const int64_t measured = n <= maxPadded || paddedRader(n, alone) ? 2 * n : 0;
        if (paddedRader(n, alone)) return 2 * smoothAtLeast(2 * (n - 1) - 1) + measured;
        return 2 * (n - 1) + measured + workElements(n - 1);
    }
    return shortPrimeRows(n) ? 0 : 2 * p + workElements(p, alone);
}

Status SplitTransform::make(int64_t n, int threads, std::unique_ptr<SplitTransform>* made, bool inPlace,
                            int64_t primeRowsAbove, bool alone)
{
    made->reset();
    if (n < 1) return Status::failure("SplitTransform: no transform of length " + std::to_string(n) + "\n");
    std::unique_ptr<SplitTransform> t(new SplitTransform());
    t->n_ = n;
    t->threads_ = threads > 0 ? threads : 1;
    Status status;
    const int64_t n1 = splitFactor(n);
    if (n < minLength || (!n1 && n < minThreaded)) {
        t->kind_ = Kind::single;
        t->n1_ = 1;
        t->n2_ = n;
        // (FFTW's planner then goes back to the count it had.)
        const int plannerThreads = X(planner_nthreads)();
        X(plan_with_nthreads)(1);
        status = ShortTransform::make(n, false, &t->rows_);
        X(plan_with_nthreads)(plannerThreads);
        if (status) status = t->makeBuffers(1, t->rows_->scratchElements());
    } else if (n1) {
        status = t->makeSplit(n1, inPlace, primeRowsAbove);
    } else {
        const int64_t p = static_cast<int64_t>(findPrimeFactors(static_cast<uint64_t>(n)).back());
        t->alone_ = alone;
        status = p == n ? t->makeRader() : t->makeRowsOfPrime(p);
        // Rader's walks take z in place as they are.
        t->inPlace_ = inPlace && p == n;
    }
    if (!status) return status;
    // Every output goes through a column and a row (or a short transform,
    // or Rader's steps, which set their own): the gains add.
    if (t->kind_ == Kind::single) t->gain_ = t->rows_->gain();
    if (t->kind_ == Kind::split || t->kind_ == Kind::primeRows)
        t->gain_ = t->columns_->gain() + (t->inner_ ? t->inner_->gain() : t->rows_->gain());
    *made = std::move(t);
    return {};
}

bool SplitTransform::padsRader(int64_t L, bool alone) { return paddedRader(L, alone); }

Status SplitTransform::makePrime(int64_t p, int threads, std::unique_ptr<SplitTransform>* made, int64_t primeRowsAbove)
{
    made->reset();
    std::unique_ptr<SplitTransform> t(new SplitTransform());
    t->n_ = p;
    t->threads_ = threads > 0 ? threads : 1;
    t->primeRowsAbove_ = primeRowsAbove;
    if (Status s = t->makeRader(); !s) return s;
    t->inPlace_ = true;
    *made = std::move(t);
    return {};
}

Status SplitTransform::makePrimeRows(int64_t L, int threads, std::shared_ptr<const SplitTransform>* made,
                                     int64_t primeRowsAbove)
{
    if (L < 3 || !isPrime(static_cast<uint64_t>(L)))
        return Status::failure("SplitTransform: rows of " + std::to_string(L) + " are not of an odd prime\n");
    std::unique_ptr<SplitTransform> t;
    if (Status s = makePrime(L, threads, &t, primeRowsAbove); !s) return s;
    *made = std::move(t);
    return {};
}

int64_t SplitTransform::batchWidth(int64_t n2)
{
    const int64_t w = batchElements / n2;
    return w < 2 ? 2 : w > 16 ? 16 : w;
}

// A gathering buffer of elements for each of count threads, made here so
// that a transform allocates nothing.
Status SplitTransform::makeBuffers(int count, int64_t elements)
{
    for (int k = 0; k < count; ++k) {
        auto* b = static_cast<Complex*>(X(malloc)(sizeof(Complex) * static_cast<size_t>(elements > 0 ? elements : 1)));
        if (!b) return noMemory;
        buffers_.push_back(b);
    }
    return {};
}

// The columns of length n1 and rows of length n2 (or, for the rows of
// length p, the columns alone) as short transforms, each planned for one
// thread, the twiddles' tables and the threads' buffers: a batch of rows
// (or of columns) a thread, or in place a batch of columns and their
// transforms.
Status SplitTransform::makeColumns(int64_t n1, int64_t n2, bool withRows, int64_t primeRowsAbove, bool inPlace)
{
    n1_ = n1;
    n2_ = n2;
    const int64_t gathered = withRows ? n2 : n1;  // the longest sequence a buffer gathers
    width_ = columnWidth(n_, primeRowsAbove);
    twiddles_ = std::make_unique<SplitTwiddles>(n_);
    const int plannerThreads = X(planner_nthreads)();
    X(plan_with_nthreads)(1);
    Status status = ShortTransform::make(n1, false, &columns_, width_);
    if (status && withRows) status = ShortTransform::make(n2, true, &rows_);
    X(plan_with_nthreads)(plannerThreads);
    if (!status) return status;
    scratch_ = std::max(columns_->scratchElements(), rows_ ? rows_->scratchElements() : 0);
    return makeBuffers(threads_, (inPlace ? 2 * width_ * n1 : width_ * gathered) + scratch_);
}

// A prime long side from minThreaded on goes through Rader's algorithm of
// its length (makeRader), one row at a time with every thread on it: its
// kernel and work array, 2 (n2 - 1) elements, are the memory beyond the
// array, where a short transform's Rader scratch on each thread would be
// some 2 n2 a thread (9.6 million at q = 964477901, n = 50 x 9644779).  In
// place and out of place alike (the latter through two rows of work), so
// that both array modes give the same bits: the choice is n's alone
// (longSideByRader).
Status SplitTransform::makeSplit(int64_t n1, bool inPlace, int64_t primeRowsAbove)
{
    kind_ = Kind::split;
    inPlace_ = inPlace;
    const int64_t n2 = n_ / n1;
    if (!longSideByRader(n_, primeRowsAbove)) return makeColumns(n1, n2, true, primeRowsAbove, inPlace);
    if (Status s = makeColumns(n1, n2, false, primeRowsAbove, inPlace); !s) return s;
    if (Status s = makePrime(n2, threads_, &inner_); !s) return s;
    if (inPlace) return {};
    work_ = static_cast<Complex*>(X(malloc)(sizeof(Complex) * static_cast<size_t>(2 * n2)));
    return work_ ? Status{} : noMemory;
}

// n = c p: the columns of length c, and c rows of length p: a short
// transform of each on a thread of its own below minThreaded (or below
// maxShortRow where there are rows enough for the threads), and above it
// the transform of p, each row in turn on all the threads.  Each row on
// all the threads meets the threads at Rader's barriers (seven a row, and
// more inside): on a loaded machine, where a thread may wait long for a
// core, at q = 5000011 (15 rows of 166667) 8 threads took longer than one.
Status SplitTransform::makeRowsOfPrime(int64_t p)
{
    kind_ = Kind::primeRows;
    const int64_t c = n_ / p;
    if (shortPrimeRows(n_)) return makeColumns(c, p, true, longPrimeRow);
    if (Status s = makeColumns(c, p, false, longPrimeRow); !s) return s;
    if (Status s = make(p, threads_, &inner_, false, longPrimeRow, alone_); !s) return s;
    work_ = static_cast<Complex*>(X(malloc)(sizeof(Complex) * static_cast<size_t>(2 * p)));
    return work_ ? Status{} : noMemory;
}

// A prime n: X[h^-a] = x[0] + (u * v)[a], u[b] = x[h^b], v[c] = w_n^(h^-c),
// the cyclic convolution of length m = n - 1 as the inverse transform of
// U V (shorttransform.h), with V = DFT(v) / m made here once.
Status SplitTransform::makeRader()
{
    kind_ = Kind::rader;
    const int64_t n = n_, m = n - 1;
    n1_ = 1;
    n2_ = n;
    generator_ = static_cast<int64_t>(findLeastPrimitiveRoot(static_cast<uint64_t>(n)));
    inverseGenerator_ = lpow_mod(generator_, n - 2, n);
    if (paddedRader(n, alone_)) return makePaddedRader();
    if (Status s = make(m, threads_, &inner_, false, primeRowsAbove_); !s) return s;
    kernel_ = static_cast<Complex*>(X(malloc)(sizeof(Complex) * static_cast<size_t>(m)));
    work_ = static_cast<Complex*>(X(malloc)(sizeof(Complex) * static_cast<size_t>(m)));
    if (!kernel_ || !work_) return noMemory;
    // v: n - 1 exactly reduced roots, on the run's threads.
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads_)
    for (int64_t first = 0; first < m; first += walkBlock) {
        int64_t index = lpow_mod(inverseGenerator_, first, n);
        for (int64_t c = first; c < smaller(first + walkBlock, m); ++c, index = index * inverseGenerator_ % n)
            forwardRoot(index, n, &work_[c][0], &work_[c][1]);
    }
    inner_->execute(work_, kernel_);
    raderKernel(kernel_, m, n, &kernel_[0][0], threads_);
    if (n > maxPadded) {
        raderGains(inner_->gain(), n, &gain_, &dcCorrection_);
        return {};
    }
    // Short enough to be run once more: the others' gain measured, X[0]'s
    // that of U[0].
    // (One round: n outputs; X[0]'s own gain from one sample, to about an eps.)
    const OutputGains g = measureGains(n, n, [&](const Complex* x, Complex* y) { executeRader(x, y); }, 1);
    gain_ = g.rest;
    dcCorrection_ = g.rest - g.first;
    return {};
}

// The same convolution as the cyclic one of length M >= 2 m - 1 of u
// zero-padded and of v extended both ways: v'[i] = v[i] for i < m and
// v'[M - i] = v[m - i] = w_n^(h^i) for 0 < i < m, nought between, so that
// (u' * v')[a] = sum_b u[b] v[(a - b) mod m] for a < m.  M is 7-smooth,
// so FFTW's plans of it are its codelets and Cooley-Tukey steps alone.
// Its gain is measured on random input (outputgains.h).
Status SplitTransform::makePaddedRader()
{
    const int64_t n = n_, m = n - 1, M = smoothAtLeast(2 * m - 1);
    padded_ = M;
    kernel_ = static_cast<Complex*>(X(malloc)(sizeof(Complex) * static_cast<size_t>(M)));
    work_ = static_cast<Complex*>(X(malloc)(sizeof(Complex) * static_cast<size_t>(M)));
    if (!kernel_ || !work_) return noMemory;
    X(plan_with_nthreads)(threads_);
    forward_ = X(plan_dft_1d)(static_cast<int>(M), work_, work_, FFTW_FORWARD, FFTW_ESTIMATE);
    backward_ = X(plan_dft_1d)(static_cast<int>(M), work_, work_, FFTW_BACKWARD, FFTW_ESTIMATE);
    if (!forward_ || !backward_) return planFailed;
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads_)
    for (int64_t first = 0; first < M; first += walkBlock) {
        const int64_t last = smaller(first + walkBlock, M);
        // h^-i walking up below m, h^(M - i) walking down above M - m.
        int64_t down = lpow_mod(inverseGenerator_, smaller(first, m), n);
        int64_t up = lpow_mod(generator_, M - std::max(first, M - m + 1), n);
        for (int64_t i = first; i < last; ++i) {
            if (i < m) {
                forwardRoot(down, n, &work_[i][0], &work_[i][1]);
                down = down * inverseGenerator_ % n;
            } else if (i > M - m) {
                forwardRoot(up, n, &work_[i][0], &work_[i][1]);
                up = up * inverseGenerator_ % n;
            } else {
                work_[i][0] = work_[i][1] = 0;
            }
        }
    }
    X(execute_dft)(forward_, work_, work_);
    // Each element divided, so rounded once.
    const Real length = static_cast<Real>(M);
#pragma omp parallel for schedule(static) num_threads(threads_)
    for (int64_t c = 0; c < M; ++c) {
        kernel_[c][0] = work_[c][0] / length;
        kernel_[c][1] = work_[c][1] / length;
    }
    // One round (n outputs): X[0] = x[0] + U'[0] and FFTW's output 0 are
    // plain sums, of no gain of their own.
    gain_ = measureGains(n, n, [&](const Complex* x, Complex* y) { executePaddedRader(x, y); }, 1).rest;
    dcCorrection_ = gain_;
    return {};
}

SplitTransform::~SplitTransform()
{
    for (Complex* b : buffers_) X(free)(b);
    for (Plan p : {forward_, backward_})
        if (p) X(destroy_plan)(p);
    if (kernel_) X(free)(kernel_);
    if (work_) X(free)(work_);
}

int64_t SplitTransform::progressUnits() const
{
    switch (kind_) {
    case Kind::single:
        return n_ * bits(n_);
    case Kind::rader:
        return inner_ ? 2 * inner_->progressUnits() : 2 * padded_ * bits(padded_);
    case Kind::primeRows:
        if (inner_) return n_ * bits(n1_) + n1_ * inner_->progressUnits();
        break;
    case Kind::split:
        if (inner_) return n_ * bits(n1_) + n1_ * inner_->progressUnits();
        break;
    }
    return n_ * (bits(n1_) + bits(n2_));
}

std::string SplitTransform::describe() const
{
    const std::string n = std::to_string(n_);
    switch (kind_) {
    case Kind::split:
        return "split(" + n + " = " + std::to_string(n1_) + " x " + std::to_string(n2_) + ": " + columns_->describe() +
               ", " + (inner_ ? inner_->describe() : rows_->describe()) + ")";
    case Kind::rader:
        return "rader(" + n + ": " + (inner_ ? inner_->describe() : "padded(" + std::to_string(padded_) + ")") + ")";
    case Kind::primeRows:
        return "rows(" + n + " = " + std::to_string(n1_) + " x " + std::to_string(n2_) + ": " + columns_->describe() +
               ", " + (inner_ ? inner_->describe() : rows_->describe()) + ")";
    case Kind::single:
        return "short(" + rows_->describe() + ")";
    }
    return {};
}

void SplitTransform::columns(const Complex* in, Complex* out) const
{
    const int64_t n1 = n1_, n2 = n2_, w = width_;
    const int64_t gathered = rows_ ? n2 : n1;
    // Each thread gathers w columns at a time into a buffer of its own, so
    // that its reads of a column's elements, n2 apart, take whole cache
    // lines of w neighbours.
#pragma omp parallel num_threads(static_cast<int>(buffers_.size()))
    {
        Complex* const buffer = buffers_[static_cast<size_t>(omp_get_thread_num())];
        Complex* const scratch = buffer + w * gathered;
        // out[j2 n1 + k1] = w_n^(j2 k1) sum_j1 in[j1 n2 + j2] w_n1^(j1 k1).
#pragma omp for schedule(dynamic, 1)
        for (int64_t first = 0; first < n2; first += w) {
            const int64_t count = smaller(w, n2 - first);
            gather(in + first, n2, n1, count, buffer);
            columns_->executeMany(buffer, out + first * n1, count, scratch);
            for (int64_t k = 0; k < count; ++k) twiddles_->applyToColumn(first + k, n1, out + (first + k) * n1);
            progress::advance(count * n1 * bits(n1));
        }
    }
}

void SplitTransform::execute(const Complex* in, Complex* out) const
{
    const int64_t n1 = n1_, n2 = n2_, w = width_;
    switch (kind_) {
    case Kind::single:
        rows_->execute(in, out, buffers_[0]);
        progress::advance(n_ * bits(n_));
        return;
    case Kind::rader:
        executeRader(in, out);
        return;
    case Kind::primeRows:
    case Kind::split: {
        if (!inner_) break;  // short rows
        columns(in, out);
        // Row k1, the elements n1 apart from k1, in place through work_:
        // out[k1 + n1 k2] = sum_j2 out[j2 n1 + k1] w_p^(j2 k2).
        Complex* const row = work_;
        Complex* const transformed = work_ + n2;
        for (int64_t k1 = 0; k1 < n1; ++k1) {
#pragma omp parallel for schedule(static) num_threads(threads_)
            for (int64_t j2 = 0; j2 < n2; ++j2) copy(row[j2], out[j2 * n1 + k1]);
            inner_->execute(row, transformed);
#pragma omp parallel for schedule(static) num_threads(threads_)
            for (int64_t k2 = 0; k2 < n2; ++k2) copy(out[k1 + n1 * k2], transformed[k2]);
        }
        return;
    }
    }
    columns(in, out);
    // The rows k1, in place: X[k1 + n1 k2] = sum_j2 out[j2 n1 + k1] w_n2^(j2 k2).
    // The few rows of a prime go one to a thread.
    const int64_t rowsTogether = kind_ == Kind::split ? w : 1;
#pragma omp parallel num_threads(static_cast<int>(buffers_.size()))
    {
        Complex* const buffer = buffers_[static_cast<size_t>(omp_get_thread_num())];
        Complex* const scratch = buffer + w * n2;
#pragma omp for schedule(dynamic, 1)
        for (int64_t first = 0; first < n1; first += rowsTogether) {
            const int64_t count = smaller(rowsTogether, n1 - first);
            gather(out + first, n1, n2, count, buffer);
            for (int64_t k = 0; k < count; ++k) rows_->execute(buffer + k * n2, buffer + k * n2, scratch);
            scatter(buffer, n1, n2, count, out + first);
            progress::advance(count * n2 * bits(n2));
        }
    }
}

void SplitTransform::executeRader(const Complex* in, Complex* out) const
{
    if (!inner_) {
        executePaddedRader(in, out);
        return;
    }
    const int64_t n = n_, m = n - 1;
    const int64_t h = generator_, hInverse = inverseGenerator_;
    const Real x0 = in[0][0], y0 = in[0][1];
    // u[b] = x[h^b] into work_, each thread's block from h^first.
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads_)
    for (int64_t first = 0; first < m; first += walkBlock) {
        int64_t index = lpow_mod(h, first, n);
        for (int64_t b = first; b < smaller(first + walkBlock, m); ++b, index = index * h % n) copy(work_[b], in[index]);
    }
    inner_->execute(work_, out);  // U, in out[0 .. m)
    const Real sumRe = x0 + out[0][0], sumIm = y0 + out[0][1];
#pragma omp parallel for schedule(static) num_threads(threads_)
    for (int64_t c = 0; c < m; ++c) {
        const Real a = out[c][0], b = out[c][1];
        out[c][0] = a * kernel_[c][0] - b * kernel_[c][1];
        out[c][1] = a * kernel_[c][1] + b * kernel_[c][0];
    }
    // The inverse transform as the forward one read backwards: element a
    // of the convolution is element -a mod m of the forward transform.
    inner_->execute(out, work_);
    out[0][0] = sumRe;
    out[0][1] = sumIm;
    matchDc(out[0]);
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads_)
    for (int64_t first = 0; first < m; first += walkBlock) {
        int64_t index = lpow_mod(hInverse, first, n);
        for (int64_t a = first; a < smaller(first + walkBlock, m); ++a, index = index * hInverse % n) {
            const Complex& y = work_[a == 0 ? 0 : m - a];
            out[index][0] = x0 + y[0];
            out[index][1] = y0 + y[1];
        }
    }
}

void SplitTransform::executeInPlace(Complex* z) const
{
    if (kind_ == Kind::rader) {
        executeRader(z, z);
        return;
    }
    const int64_t n1 = n1_, n2 = n2_, w = width_;
#pragma omp parallel num_threads(static_cast<int>(buffers_.size()))
    {
        Complex* const buffer = buffers_[static_cast<size_t>(omp_get_thread_num())];
        Complex* const columns = buffer + w * n1;
        Complex* const scratch = columns + w * n1;
        // The columns j2, back where they were read: z[k1 n2 + j2] =
        // w_n^(j2 k1) sum_j1 z[j1 n2 + j2] w_n1^(j1 k1).
#pragma omp for schedule(dynamic, 1)
        for (int64_t first = 0; first < n2; first += w) {
            const int64_t count = smaller(w, n2 - first);
            gather(z + first, n2, n1, count, buffer);
            columns_->executeMany(buffer, columns, count, scratch);
            for (int64_t k = 0; k < count; ++k) twiddles_->applyToColumn(first + k, n1, columns + k * n1);
            scatter(columns, n2, n1, count, z + first);
            progress::advance(count * n1 * bits(n1));
        }
        // The rows k1, each n2 neighbours: z[k1 n2 + k2] = sum_j2 z[k1 n2 + j2] w_n2^(j2 k2).
        if (rows_) {
#pragma omp for schedule(dynamic, 1)
            for (int64_t k1 = 0; k1 < n1; ++k1) {
                rows_->execute(z + k1 * n2, z + k1 * n2, scratch);
                progress::advance(n2 * bits(n2));
            }
        }
    }
    // A long prime side: each row on all the threads.
    if (inner_)
        for (int64_t k1 = 0; k1 < n1; ++k1) inner_->executeInPlace(z + k1 * n2);
}

void SplitTransform::inverseInPlace(Complex* z) const
{
    // The inverse as forward transforms of conjugates: IDFT y = conj DFT
    // conj y, taken step by step backwards.  Rows: R = DFT conj X_k1 (the
    // conjugate of the inverse row); columns: conj DFT_n1 (R w_n^(j2 k1)),
    // which is the inverse column of the row results times conj w.
    const auto conjugate = [](Complex* x, int64_t count) {
        for (int64_t k = 0; k < count; ++k) x[k][1] = -x[k][1];
    };
    if (kind_ == Kind::rader) {
        conjugate(z, n_);
        executeRader(z, z);
        conjugate(z, n_);
        return;
    }
    const int64_t n1 = n1_, n2 = n2_, w = width_;
    if (inner_)
        for (int64_t k1 = 0; k1 < n1; ++k1) {
            conjugate(z + k1 * n2, n2);
            inner_->executeInPlace(z + k1 * n2);
        }
#pragma omp parallel num_threads(static_cast<int>(buffers_.size()))
    {
        Complex* const buffer = buffers_[static_cast<size_t>(omp_get_thread_num())];
        Complex* const columns = buffer + w * n1;
        Complex* const scratch = columns + w * n1;
        if (rows_) {
#pragma omp for schedule(dynamic, 1)
            for (int64_t k1 = 0; k1 < n1; ++k1) {
                conjugate(z + k1 * n2, n2);
                rows_->execute(z + k1 * n2, z + k1 * n2, scratch);
            }
        }
#pragma omp for schedule(dynamic, 1)
        for (int64_t first = 0; first < n2; first += w) {
            const int64_t count = smaller(w, n2 - first);
            gather(z + first, n2, n1, count, buffer);
            for (int64_t k = 0; k < count; ++k) twiddles_->applyToColumn(first + k, n1, buffer + k * n1);
            columns_->executeMany(buffer, columns, count, scratch);
            conjugate(columns, count * n1);
            scatter(columns, n2, n1, count, z + first);
        }
    }
}

void SplitTransform::executePaddedRader(const Complex* in, Complex* out) const
{
    const int64_t n = n_, m = n - 1, M = padded_;
    const int64_t h = generator_, hInverse = inverseGenerator_;
    const Real x0 = in[0][0], y0 = in[0][1];
    // u'[b] = x[h^b] for b < m, nought up to M: the whole of in is read
    // before out is written (in may be out).
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads_)
    for (int64_t first = 0; first < M; first += walkBlock) {
        const int64_t last = smaller(first + walkBlock, M);
        int64_t index = first < m ? lpow_mod(h, first, n) : 0;
        for (int64_t b = first; b < last; ++b) {
            if (b < m) {
                copy(work_[b], in[index]);
                index = index * h % n;
            } else {
                work_[b][0] = work_[b][1] = 0;
            }
        }
    }
    X(execute_dft)(forward_, work_, work_);
    out[0][0] = x0 + work_[0][0];
    out[0][1] = y0 + work_[0][1];
    matchDc(out[0]);
#pragma omp parallel for schedule(static) num_threads(threads_)
    for (int64_t c = 0; c < M; ++c) {
        const Real a = work_[c][0], b = work_[c][1];
        work_[c][0] = a * kernel_[c][0] - b * kernel_[c][1];
        work_[c][1] = a * kernel_[c][1] + b * kernel_[c][0];
    }
    X(execute_dft)(backward_, work_, work_);
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads_)
    for (int64_t first = 0; first < m; first += walkBlock) {
        int64_t index = lpow_mod(hInverse, first, n);
        for (int64_t a = first; a < smaller(first + walkBlock, m); ++a, index = index * hInverse % n) {
            out[index][0] = x0 + work_[a][0];
            out[index][1] = y0 + work_[a][1];
        }
    }
}
