#include "fft/splittransform.h"

#include "parallel/progress.h"

#include <omp.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Elements (Complex) of one thread's gathered batch, at most: 2 MiB.
constexpr int64_t batchElements = int64_t{1} << 16;

int64_t smaller(int64_t a, int64_t b) { return a < b ? a : b; }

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

}  // namespace

int64_t SplitTransform::splitFactor(int64_t n)
{
    if (n < minLength) return 0;
    int64_t best = 1;
    for (int64_t d = 2; d * d <= n; ++d)
        if (n % d == 0) best = d;
    return best >= minFactor ? best : 0;
}

int64_t SplitTransform::batchWidth(int64_t n2)
{
    const int64_t w = batchElements / n2;
    return w < 2 ? 2 : w > 16 ? 16 : w;
}

namespace {

uint64_t mulMod(uint64_t a, uint64_t b, uint64_t m) { return static_cast<uint64_t>((unsigned __int128)a * b % m); }

uint64_t powMod(uint64_t a, uint64_t e, uint64_t m)
{
    uint64_t r = 1 % m;
    for (a %= m; e; e >>= 1, a = mulMod(a, a, m))
        if (e & 1) r = mulMod(r, a, m);
    return r;
}

// The distinct prime factors of m > 1, by trial division.
std::vector<uint64_t> primeFactors(uint64_t m)
{
    std::vector<uint64_t> f;
    for (uint64_t d = 2; d * d <= m; ++d)
        if (m % d == 0) {
            f.push_back(d);
            while (m % d == 0) m /= d;
        }
    if (m > 1) f.push_back(m);
    return f;
}

bool isPrime(uint64_t m)
{
    if (m < 2) return false;
    for (uint64_t d = 2; d * d <= m; ++d)
        if (m % d == 0) return false;
    return true;
}

// Elements per block of the threaded passes over a long row.
constexpr int64_t rowBlock = int64_t{1} << 15;

}  // namespace

// Rader's algorithm for one prime length L, every thread on each row.
// With h a generator of the units modulo L, M = L - 1, u[b] = x[h^b] and
// v[c] = w_L^(h^-c),
//
//   X[0] = x[0] + sum_b u[b],   X[h^-a] = x[0] + (u * v)[a],
//
// the cyclic convolution of length M, which goes through the split
// transform of M in place: U = DFT u in the split's order, U V (V = DFT v
// / M, made once, in the same order), and the inverse back to natural
// order.  Its arrays are u and V, 2 M elements; the split's tables and
// buffers are of about sqrt(M).
class SplitTransform::PrimeRows {
public:
    static Status make(int64_t L, int threads, std::unique_ptr<PrimeRows>* made);
    PrimeRows(const PrimeRows&) = delete;
    PrimeRows& operator=(const PrimeRows&) = delete;
    ~PrimeRows()
    {
        X(free)(u_);
        X(free)(v_);
    }
    // The row of L elements row[0], row[stride], ... = its forward DFT,
    // in natural order: in place, whether the row is contiguous (the
    // in-place transform's rows) or strided (the out-of-place one's, n1
    // apart).  The walk through the row by powers of h jumps about it
    // anyway, so a stride costs nothing more.
    void execute(Complex* row, int64_t stride = 1) const;

private:
    PrimeRows() = default;
    int64_t L_ = 0, M_ = 0;
    uint64_t h_ = 0, hInverse_ = 0;
    std::unique_ptr<SplitTransform> inner_;
    Complex* u_ = nullptr;
    Complex* v_ = nullptr;
};

Status SplitTransform::PrimeRows::make(int64_t L, int threads, std::unique_ptr<PrimeRows>* made)
{
    std::unique_ptr<PrimeRows> r(new PrimeRows());
    r->L_ = L;
    r->M_ = L - 1;
    const uint64_t l = static_cast<uint64_t>(L), m = static_cast<uint64_t>(L - 1);
    const std::vector<uint64_t> factors = primeFactors(m);
    for (uint64_t g = 2; g < l && !r->h_; ++g) {
        bool generates = true;
        for (uint64_t p : factors) generates = generates && powMod(g, m / p, l) != 1;
        if (generates) r->h_ = g;
    }
    r->hInverse_ = powMod(r->h_, m - 1, l);
    if (Status s = SplitTransform::make(r->M_, threads, &r->inner_, true); !s) return s;
    const size_t bytes = sizeof(Complex) * static_cast<size_t>(r->M_);
    r->u_ = static_cast<Complex*>(X(malloc)(bytes));
    r->v_ = static_cast<Complex*>(X(malloc)(bytes));
    if (!r->u_ || !r->v_) return Status::failure("plan creation failed: no memory for the transform's buffers\n");
    // v[c] = w_L^(h^-c), each root from an exactly reduced angle; V = DFT v / M.
    const int64_t M = r->M_;
    Complex* v = r->v_;
    const uint64_t hInverse = r->hInverse_;
#pragma omp parallel for schedule(dynamic, 1)
    for (int64_t b0 = 0; b0 < M; b0 += rowBlock) {
        const int64_t b1 = b0 + rowBlock < M ? b0 + rowBlock : M;
        uint64_t e = powMod(hInverse, static_cast<uint64_t>(b0), l);
        for (int64_t c = b0; c < b1; ++c, e = mulMod(e, hInverse, l))
            forwardRoot(static_cast<int64_t>(e), L, &v[c][0], &v[c][1]);
    }
    r->inner_->executeInPlace(v);
    const Real rm = static_cast<Real>(M);
#pragma omp parallel for schedule(static)
    for (int64_t k = 0; k < M; ++k) {
        v[k][0] = v[k][0] / rm;
        v[k][1] = v[k][1] / rm;
    }
    *made = std::move(r);
    return {};
}

void SplitTransform::PrimeRows::execute(Complex* row, int64_t stride) const
{
    const int64_t M = M_;
    const uint64_t l = static_cast<uint64_t>(L_);
    Complex* const u = u_;
    const Complex* const v = v_;
    Real x0[2];
    std::memcpy(x0, row[0], sizeof x0);
#pragma omp parallel for schedule(dynamic, 1)
    for (int64_t b0 = 0; b0 < M; b0 += rowBlock) {
        const int64_t b1 = b0 + rowBlock < M ? b0 + rowBlock : M;
        uint64_t e = powMod(h_, static_cast<uint64_t>(b0), l);
        for (int64_t b = b0; b < b1; ++b, e = mulMod(e, h_, l))
            std::memcpy(u[b], row[static_cast<int64_t>(e) * stride], sizeof(Complex));
    }
    inner_->executeInPlace(u);
    // U[0] = sum_b u[b] lies at place 0 in any order of the split.
    Real u0[2];
    std::memcpy(u0, u[0], sizeof u0);
#pragma omp parallel for schedule(static)
    for (int64_t k = 0; k < M; ++k) {
        const Real a = u[k][0], b = u[k][1], c = v[k][0], d = v[k][1];
        u[k][0] = a * c - b * d;
        u[k][1] = a * d + b * c;
    }
    inner_->inverseInPlace(u);
#pragma omp parallel for schedule(dynamic, 1)
    for (int64_t a0 = 0; a0 < M; a0 += rowBlock) {
        const int64_t a1 = a0 + rowBlock < M ? a0 + rowBlock : M;
        uint64_t e = powMod(hInverse_, static_cast<uint64_t>(a0), l);
        for (int64_t a = a0; a < a1; ++a, e = mulMod(e, hInverse_, l)) {
            Complex& x = row[static_cast<int64_t>(e) * stride];
            x[0] = x0[0] + u[a][0];
            x[1] = x0[1] + u[a][1];
        }
    }
    row[0][0] = x0[0] + u0[0];
    row[0][1] = x0[1] + u0[1];
}

Status SplitTransform::makePrimeRows(int64_t L, int threads, std::shared_ptr<const PrimeRows>* made)
{
    std::unique_ptr<PrimeRows> rows;
    if (Status s = PrimeRows::make(L, threads, &rows); !s) return s;
    *made = std::move(rows);
    return {};
}

void SplitTransform::executePrimeRow(const PrimeRows& rows, Complex* row) { rows.execute(row); }

bool SplitTransform::longSideByRader(int64_t n, int64_t primeRowsAbove)
{
    const int64_t n1 = splitFactor(n);
    if (n1 == 0) return false;
    const int64_t n2 = n / n1;
    return n2 > primeRowsAbove && isPrime(static_cast<uint64_t>(n2)) &&
           primeFactors(static_cast<uint64_t>(n2 - 1)).back() > ShortTransform::maxFactor && splitFactor(n2 - 1) != 0;
}

Status SplitTransform::make(int64_t n, int threads, std::unique_ptr<SplitTransform>* made, bool inPlace,
                            int64_t primeRowsAbove)
{
    made->reset();
    const int64_t n1 = splitFactor(n);
    if (n1 == 0) return Status::failure("SplitTransform: no split of n\n");
    std::unique_ptr<SplitTransform> t(new SplitTransform(n));
    t->n_ = n;
    t->n1_ = n1;
    t->n2_ = n / n1;
    const int64_t longest = t->n2_;
    t->width_ = batchWidth(longest);

    // The short transforms run inside the threads of the split: each is
    // planned for one thread (FFTW's planner then goes back to the count
    // it had).  Long prime rows whose prime has no Rader kernel of
    // ShortTransform's (n2 - 1 with a prime factor above maxFactor) go
    // through PrimeRows instead, in place and out of place alike: the
    // choice is n's alone, so that both give the same bits.
    t->inPlace_ = inPlace;
    const bool primeRows = longSideByRader(n, primeRowsAbove);
    const int plannerThreads = X(planner_nthreads)();
    X(plan_with_nthreads)(1);
    Status status = ShortTransform::make(n1, false, &t->columns_, t->width_);
    if (status && !primeRows) status = ShortTransform::make(t->n2_, true, &t->rows_);
    X(plan_with_nthreads)(plannerThreads);
    if (status && primeRows) {
        std::unique_ptr<PrimeRows> rows;
        status = PrimeRows::make(t->n2_, threads, &rows);
        t->primeRows_ = std::move(rows);
    }
    if (status) t->scratch_ = std::max(t->columns_->scratchElements(), t->rows_ ? t->rows_->scratchElements() : 0);
    // A gathering buffer for each thread, made here so that a transform
    // allocates nothing: a batch of rows (out of place), or a batch of
    // columns and their transforms (in place).
    const int64_t bufferElements = (inPlace ? 2 * t->width_ * n1 : t->width_ * longest) + t->scratch_;
    for (int k = 0; status && k < (threads > 0 ? threads : 1); ++k) {
        auto* b = static_cast<Complex*>(X(malloc)(sizeof(Complex) * static_cast<size_t>(bufferElements)));
        if (!b) status = Status::failure("plan creation failed: no memory for the transform's buffers\n");
        else t->buffers_.push_back(b);
    }
    if (!status) return status;
    *made = std::move(t);
    return {};
}

SplitTransform::~SplitTransform()
{
    for (Complex* b : buffers_) X(free)(b);
}

void SplitTransform::executeInPlace(Complex* z) const
{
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
            for (int64_t k = 0; k < count; ++k) twiddles_.applyToColumn(first + k, n1, columns + k * n1);
            scatter(columns, n2, n1, count, z + first);
        }
        // The rows k1, each n2 neighbours: z[k1 n2 + k2] = sum_j2 z[k1 n2 + j2] w_n2^(j2 k2).
        if (rows_) {
#pragma omp for schedule(dynamic, 1)
            for (int64_t k1 = 0; k1 < n1; ++k1) rows_->execute(z + k1 * n2, z + k1 * n2, scratch);
        }
    }
    if (primeRows_)
        for (int64_t k1 = 0; k1 < n1; ++k1) primeRows_->execute(z + k1 * n2);
}

void SplitTransform::inverseInPlace(Complex* z) const
{
    // The inverse as forward transforms of conjugates: IDFT y = conj DFT
    // conj y, taken step by step backwards.  Rows: R = DFT conj X_k1 (the
    // conjugate of the inverse row); columns: conj DFT_n1 (R w_n^(j2 k1)),
    // which is the inverse column of the row results times conj w.
    const int64_t n1 = n1_, n2 = n2_, w = width_;
    const auto conjugate = [](Complex* x, int64_t count) {
        for (int64_t k = 0; k < count; ++k) x[k][1] = -x[k][1];
    };
    if (primeRows_)
        for (int64_t k1 = 0; k1 < n1; ++k1) {
            Complex* row = z + k1 * n2;
#pragma omp parallel for schedule(static)
            for (int64_t k = 0; k < n2; ++k) row[k][1] = -row[k][1];
            primeRows_->execute(row);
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
            for (int64_t k = 0; k < count; ++k) twiddles_.applyToColumn(first + k, n1, buffer + k * n1);
            columns_->executeMany(buffer, columns, count, scratch);
            conjugate(columns, count * n1);
            scatter(columns, n2, n1, count, z + first);
        }
    }
}

void SplitTransform::execute(const Complex* in, Complex* out) const
{
    const int64_t n1 = n1_, n2 = n2_, w = width_;
    // Each thread gathers w columns (rows) at a time into a buffer of its
    // own, so that its reads of a column's elements, n2 (n1) apart, take
    // whole cache lines of w neighbours.
#pragma omp parallel num_threads(static_cast<int>(buffers_.size()))
    {
        Complex* const buffer = buffers_[static_cast<size_t>(omp_get_thread_num())];
        Complex* const scratch = buffer + w * n2;  // n2 >= n1
        // The columns j2: out[j2 n1 + k1] = w_n^(j2 k1) sum_j1 in[j1 n2 + j2] w_n1^(j1 k1).
#pragma omp for schedule(dynamic, 1)
        for (int64_t first = 0; first < n2; first += w) {
            const int64_t count = smaller(w, n2 - first);
            gather(in + first, n2, n1, count, buffer);
            columns_->executeMany(buffer, out + first * n1, count, scratch);
            for (int64_t k = 0; k < count; ++k) twiddles_.applyToColumn(first + k, n1, out + (first + k) * n1);
            progress::advance(count * n1 * bits(n1));
        }
        // The rows k1, in place: X[k1 + n1 k2] = sum_j2 out[j2 n1 + k1] w_n2^(j2 k2).
        if (rows_) {
#pragma omp for schedule(dynamic, 1)
            for (int64_t first = 0; first < n1; first += w) {
                const int64_t count = smaller(w, n1 - first);
                gather(out + first, n1, n2, count, buffer);
                for (int64_t k = 0; k < count; ++k) rows_->execute(buffer + k * n2, buffer + k * n2, scratch);
                scatter(buffer, n1, n2, count, out + first);
                progress::advance(count * n2 * bits(n2));
            }
        }
    }
    // Long prime rows, each where it lies (n1 apart), every thread on each.
    if (primeRows_)
        for (int64_t k1 = 0; k1 < n1; ++k1) {
            primeRows_->execute(out + k1, n1);
            progress::advance(n2 * bits(n2));
        }
}
