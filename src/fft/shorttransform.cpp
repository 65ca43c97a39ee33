#include "fft/shorttransform.h"

#include "numtheory/checks.h"
#include "special/twiddletable.h"

#include <cstring>

void forwardRoot(int64_t r, int64_t n, Real* re, Real* im)
{
    // e^{-2 pi i r/n} = cos(pi m/n) - i sin(pi m/n) for m = 2r < n, and
    // its negative for m = 2r - n otherwise.
    Real c, s;
    if (2 * r < n) {
        twiddle(2 * r, n, &c, &s);
        *re = c;
        *im = -s;
    } else {
        twiddle(2 * r - n, n, &c, &s);
        *re = -c;
        *im = s;
    }
}

namespace {

// n Complex from FFTW's allocator for the planner, freed with it.
struct PlanningArray {
    explicit PlanningArray(int64_t n)
        : data(static_cast<Complex*>(X(malloc)(sizeof(Complex) * static_cast<size_t>(n > 0 ? n : 1))))
    {
    }
    ~PlanningArray() { X(free)(data); }
    PlanningArray(const PlanningArray&) = delete;
    PlanningArray& operator=(const PlanningArray&) = delete;
    Complex* data;
};

// count transforms of length L, the sequences L apart.
Plan planMany(int64_t length, int64_t count, int sign, Complex* in, Complex* out)
{
    X(iodim64) dim{length, 1, 1}, loop{count, length, length};
    return X(plan_guru64_dft)(1, &dim, 1, &loop, in, out, sign, FFTW_ESTIMATE);
}

Plan planOne(int64_t length, int sign, Complex* in, Complex* out) { return planMany(length, 1, sign, in, out); }

}  // namespace

Status ShortTransform::make(int64_t length, bool inPlace, std::unique_ptr<ShortTransform>* made, int64_t batch)
{
    made->reset();
    std::unique_ptr<ShortTransform> t(new ShortTransform());
    t->length_ = length;
    const Status failed = Status::failure("plan creation failed\n");
    if (batch < 1) batch = 1;
    PlanningArray a(2 * length * batch);
    if (!a.data) return failed;
    // Rader's algorithm for a prime length above FFTW's codelets whose
    // L - 1 has no prime factor above maxFactor.  (The index tables hold
    // 32 bits.)  FFTW's plan is not even made then: for such a prime its
    // heuristic planner would prepare Bluestein's chirps, planning work
    // that Rader's kernel does not need.
    const int64_t m = length - 1;
    t->rader_ = length > minRader && length < (int64_t{1} << 32) && isPrime(static_cast<uint64_t>(length)) &&
                findPrimeFactors(static_cast<uint64_t>(m)).back() <= maxFactor;
    if (!t->rader_) {
        t->plan_ = planOne(length, FFTW_FORWARD, a.data, inPlace ? a.data : a.data + length);
        if (!t->plan_) return failed;
        if (batch > 1) {
            t->batchPlan_ = planMany(length, batch, FFTW_FORWARD, a.data, inPlace ? a.data : a.data + length * batch);
            if (!t->batchPlan_) return failed;
            t->batch_ = batch;
        }
        *made = std::move(t);
        return {};
    }
    t->forward_ = planOne(m, FFTW_FORWARD, a.data, a.data);
    t->backward_ = planOne(m, FFTW_BACKWARD, a.data, a.data);
    if (!t->forward_ || !t->backward_) return failed;

    const int64_t h = static_cast<int64_t>(findLeastPrimitiveRoot(static_cast<uint64_t>(length)));
    const int64_t hInverse = [&] {
        int64_t x = 1;  // h^(L-2) = h^-1
        for (int64_t e = length - 2, b = h; e > 0; e >>= 1, b = b * b % length)
            if (e & 1) x = x * b % length;
        return x;
    }();
    t->into_.resize(static_cast<size_t>(m));
    t->outOf_.resize(static_cast<size_t>(m));
    for (int64_t b = 0, up = 1, down = 1; b < m; ++b, up = up * h % length, down = down * hInverse % length) {
        t->into_[static_cast<size_t>(b)] = static_cast<uint32_t>(up);
        t->outOf_[static_cast<size_t>(b)] = static_cast<uint32_t>(down);
    }
    // V = DFT(v) / (L - 1), v[c] = w^(h^-c).
    for (int64_t c = 0; c < m; ++c) forwardRoot(t->outOf_[static_cast<size_t>(c)], length, &a.data[c][0], &a.data[c][1]);
    X(execute_dft)(t->forward_, a.data, a.data);
    t->kernel_.resize(static_cast<size_t>(2 * m));
    // Made once: each element divided, so rounded once.
    for (int64_t c = 0; c < m; ++c)
        for (int k = 0; k < 2; ++k) t->kernel_[static_cast<size_t>(2 * c + k)] = a.data[c][k] / static_cast<Real>(m);
    *made = std::move(t);
    return {};
}

ShortTransform::~ShortTransform()
{
    for (Plan p : {plan_, batchPlan_, forward_, backward_})
        if (p) X(destroy_plan)(p);
}

void ShortTransform::executeMany(const Complex* in, Complex* out, int64_t count, Complex* scratch) const
{
    if (batchPlan_ && count == batch_) {
        X(execute_dft)(batchPlan_, const_cast<Complex*>(in), out);
        return;
    }
    for (int64_t k = 0; k < count; ++k) execute(in + k * length_, out + k * length_, scratch);
}

void ShortTransform::execute(const Complex* in, Complex* out, Complex* scratch) const
{
    if (!rader_) {
        X(execute_dft)(plan_, const_cast<Complex*>(in), out);
        return;
    }
    const int64_t m = length_ - 1;
    // Everything is read before anything is written: in may be out.
    const Real x0 = in[0][0], y0 = in[0][1];
    for (int64_t b = 0; b < m; ++b) std::memcpy(scratch[b], in[into_[static_cast<size_t>(b)]], sizeof(Complex));
    X(execute_dft)(forward_, scratch, scratch);
    const Real sumRe = x0 + scratch[0][0], sumIm = y0 + scratch[0][1];
    const Real* v = kernel_.data();
    for (int64_t c = 0; c < m; ++c, v += 2) {
        const Real a = scratch[c][0], b = scratch[c][1];
        scratch[c][0] = a * v[0] - b * v[1];
        scratch[c][1] = a * v[1] + b * v[0];
    }
    X(execute_dft)(backward_, scratch, scratch);
    out[0][0] = sumRe;
    out[0][1] = sumIm;
    for (int64_t a = 0; a < m; ++a) {
        Complex& o = out[outOf_[static_cast<size_t>(a)]];
        o[0] = x0 + scratch[a][0];
        o[1] = y0 + scratch[a][1];
    }
}
