#include "fft/splittransform.h"

#include "parallel/progress.h"

#include <omp.h>

#include <algorithm>
#include <cstring>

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

Status SplitTransform::make(int64_t n, std::unique_ptr<SplitTransform>* made)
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
    // planned for one thread.
    const int threads = omp_get_max_threads();
    X(plan_with_nthreads)(1);
    Status status = ShortTransform::make(n1, false, &t->columns_, t->width_);
    if (status) status = ShortTransform::make(t->n2_, true, &t->rows_);
    X(plan_with_nthreads)(threads);
    if (status) t->scratch_ = std::max(t->columns_->scratchElements(), t->rows_->scratchElements());
    // A gathering buffer for each thread, made here so that a transform
    // allocates nothing.
    for (int k = 0; status && k < threads; ++k) {
        auto* b = static_cast<Complex*>(X(malloc)(sizeof(Complex) * static_cast<size_t>(t->width_ * longest + t->scratch_)));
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
