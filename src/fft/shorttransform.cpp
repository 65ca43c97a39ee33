#include "fft/shorttransform.h"

#include "arith/dword.h"
#include "numtheory/checks.h"
#include "fft/outputgains.h"
#include "fft/raderkernel.h"
#include "special/twiddletable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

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

// FFTW prints every step of a plan by its solver's name; Bluestein's
// steps are "dft-bluestein-M/...".
bool takesBluestein(Plan plan)
{
    char* text = X(sprint_plan)(plan);
    const bool found = text && std::strstr(text, "bluestein");
    std::free(text);
    return found;
}

inline void copy(Complex& to, const Complex& from) { std::memcpy(to, from, sizeof(Complex)); }

// a (re, im) times t[0] + i t[1], into to.
inline void multiply(const Complex& a, const Real* t, Complex& to)
{
    const Real re = a[0], im = a[1];
    to[0] = re * t[0] - im * t[1];
    to[1] = re * t[1] + im * t[0];
}

const Status planFailed = Status::failure("plan creation failed\n");

// The outputs of random input a plan's gain is measured on (outputgains.h).
constexpr int64_t measuredOutputs = int64_t{1} << 13;

}  // namespace

bool libraryTakesBluestein(int64_t length)
{
    PlanningArray a(2 * length);
    if (!a.data) return false;
    Plan plan = planOne(length, FFTW_FORWARD, a.data, a.data + length);
    if (!plan) return false;
    const bool found = takesBluestein(plan);
    X(destroy_plan)(plan);
    return found;
}

Status ShortTransform::make(int64_t length, bool inPlace, std::unique_ptr<ShortTransform>* made, int64_t batch)
{
    return makeOf(length, inPlace, made, batch, true);
}

Status ShortTransform::makeOf(int64_t length, bool inPlace, std::unique_ptr<ShortTransform>* made, int64_t batch,
                              bool measured)
{
    made->reset();
    std::unique_ptr<ShortTransform> t(new ShortTransform());
    t->length_ = length;
    t->inPlace_ = inPlace;
    const bool prime = length > 1 && isPrime(static_cast<uint64_t>(length));
    // (Rader's index tables hold 32 bits.)
    const bool raderFits = prime && length < (int64_t{1} << 32);
    // Rader's algorithm where it is the cheaper: FFTW's plan is not even
    // made then (for such a prime its planner prepares Bluestein's chirps,
    // 1.7-2.5 ms for 2381 in the extended build).
    if (raderFits && length > minRader && findPrimeFactors(static_cast<uint64_t>(length - 1)).back() <= maxFactor) {
        t->kind_ = Kind::rader;
        if (Status s = t->makeRader(); !s) return s;
        t->measure(measured);
        *made = std::move(t);
        return {};
    }
    Plan probe = nullptr;
    if (Status s = t->makeLibrary(inPlace, batch, &probe); !s) return s;
    if (!probe) {
        t->measure(measured);
        *made = std::move(t);
        return {};
    }
    // FFTW's plan takes Bluestein's algorithm somewhere: not kept.
    X(destroy_plan)(probe);
    if (raderFits) {
        t->kind_ = Kind::rader;
        if (Status s = t->makeRader(); !s) return s;
    } else {
        // A prime without Rader's tables has no other transform here
        // (beyond any length a run can have).
        if (prime) return planFailed;
        // The rows (the last round) are the largest prime factor P, the
        // columns the rest: see the header.
        t->kind_ = Kind::split;
        const auto largest = static_cast<int64_t>(findPrimeFactors(static_cast<uint64_t>(length)).back());
        if (Status s = t->makeSplit(length / largest); !s) return s;
    }
    t->measure(measured);
    *made = std::move(t);
    return {};
}

// FFTW's plans of L (and of a batch), kept unless the plan of one takes
// Bluestein's algorithm: that plan is handed back in *bluestein instead.
Status ShortTransform::makeLibrary(bool inPlace, int64_t batch, Plan* bluestein)
{
    *bluestein = nullptr;
    const int64_t L = length_;
    if (batch < 1) batch = 1;
    PlanningArray a(2 * L * batch);
    if (!a.data) return planFailed;
    Plan one = planOne(L, FFTW_FORWARD, a.data, inPlace ? a.data : a.data + L);
    if (!one) return planFailed;
    if (takesBluestein(one)) {
        *bluestein = one;
        return {};
    }
    plan_ = one;
    if (batch > 1) {
        batchPlan_ = planMany(L, batch, FFTW_FORWARD, a.data, inPlace ? a.data : a.data + L * batch);
        if (!batchPlan_) return planFailed;
        // The loop over the batch is the library's; its steps are those of
        // the plan of one, but that is the planner's choice: checked too.
        if (takesBluestein(batchPlan_)) {
            X(destroy_plan)(batchPlan_);
            batchPlan_ = nullptr;
        } else {
            batch_ = batch;
        }
    }
    return {};
}

Status ShortTransform::makeRader()
{
    const int64_t L = length_, m = L - 1;
    // Its gains are not measured: X[0] takes U[0] before the matching, and
    // its matching would only touch U[0] V[0], the one term the
    // convolution adds to every output alike, which Rader's own
    // measurement sees.
    if (Status s = makeOf(m, true, &convolution_, 1, false); !s) return s;
    PlanningArray a(m + convolution_->scratchElements());
    if (!a.data) return planFailed;
    if (convolution_->kind() == Kind::library) {
        backward_ = planOne(m, FFTW_BACKWARD, a.data, a.data);
        if (!backward_) return planFailed;
    }
    scratch_ = m + convolution_->scratchElements();

    const int64_t h = static_cast<int64_t>(findLeastPrimitiveRoot(static_cast<uint64_t>(L)));
    const int64_t hInverse = [&] {
        int64_t x = 1;  // h^(L-2) = h^-1
        for (int64_t e = L - 2, b = h; e > 0; e >>= 1, b = b * b % L)
            if (e & 1) x = x * b % L;
        return x;
    }();
    into_.resize(static_cast<size_t>(m));
    outOf_.resize(static_cast<size_t>(m));
    for (int64_t b = 0, up = 1, down = 1; b < m; ++b, up = up * h % L, down = down * hInverse % L) {
        into_[static_cast<size_t>(b)] = static_cast<uint32_t>(up);
        outOf_[static_cast<size_t>(b)] = static_cast<uint32_t>(down);
    }
    // V = DFT(v) / (L - 1), v[c] = w^(h^-c).
    for (int64_t c = 0; c < m; ++c) forwardRoot(outOf_[static_cast<size_t>(c)], L, &a.data[c][0], &a.data[c][1]);
    convolution_->execute(a.data, a.data, a.data + m);
    table_.resize(static_cast<size_t>(2 * m));
    raderKernel(a.data, m, L, table_.data());
    return {};
}

Status ShortTransform::makeSplit(int64_t a)
{
    const int64_t L = length_, b = L / a;
    if (Status s = make(a, true, &columns_); !s) return s;
    if (Status s = make(b, true, &rows_); !s) return s;
    scratch_ = L + std::max(a, b) + std::max(columns_->scratchElements(), rows_->scratchElements());
    table_.resize(static_cast<size_t>(2 * L));
    for (int64_t r = 0; r < L; ++r) forwardRoot(r, L, &table_[static_cast<size_t>(2 * r)], &table_[static_cast<size_t>(2 * r + 1)]);
    return {};
}

// The transform measured on random input (outputgains.h), once for each
// length and placement in a process: make gives the same transform for
// them every time.  X[0]'s gain follows from the kind (rawFirstGain): only
// the others' gain is measured, on rounds enough for measuredOutputs.
void ShortTransform::measure(bool measured)
{
    if (!measured) {
        rawFirst_ = rawFirstGain();
        return;
    }
    static std::mutex lock;
    static std::map<std::pair<int64_t, bool>, OutputGains> gains;
    const std::lock_guard<std::mutex> hold(lock);
    const auto key = std::make_pair(length_, inPlace_);
    auto found = gains.find(key);
    if (found == gains.end()) {
        std::vector<Real> scratch(static_cast<size_t>(2 * (scratch_ + 1)));
        OutputGains g = measureGains(
            length_, measuredOutputs,
            [&](const Complex* x, Complex* y) {
                if (inPlace_) std::memcpy(y, x, sizeof(Complex) * static_cast<size_t>(length_));
                executeOnce(inPlace_ ? y : x, y, reinterpret_cast<Complex*>(scratch.data()));
            },
            1);
        g.first = rawFirstGain();
        found = gains.emplace(key, g).first;
    }
    gain_ = found->second.rest;
    rawFirst_ = found->second.first;
    dcCorrection_ = gain_ - rawFirst_;
}

Real ShortTransform::rawFirstGain() const
{
    // FFTW's codelets add the inputs for X[0], and its twiddles at index 0
    // are exactly 1: a plain sum, whose roundings have no sign.  Rader's
    // X[0] = x[0] + U[0], U[0] its convolution's X[0] as that makes it,
    // on a share (L - 1)/L of X[0]'s energy.  A split's X[0] is its row
    // 0's X[0] of its columns' X[0], untwiddled, each given its
    // transform's gain: the two add.
    switch (kind_) {
    case Kind::library:
        return 0;
    case Kind::rader:
        return convolution_->rawFirst_ * static_cast<Real>(length_ - 1) / static_cast<Real>(length_);
    case Kind::split:
        return columns_->gain() + rows_->gain();
    }
    return 0;
}

ShortTransform::~ShortTransform()
{
    for (Plan p : {plan_, batchPlan_, backward_})
        if (p) X(destroy_plan)(p);
}

std::string ShortTransform::describe() const
{
    const std::string L = std::to_string(length_);
    switch (kind_) {
    case Kind::library:
        return "fftw(" + L + ")";
    case Kind::rader:
        return "rader(" + L + ": " + convolution_->describe() + ")";
    case Kind::split:
        return "split(" + L + " = " + std::to_string(columns_->length()) + " x " + std::to_string(rows_->length()) +
               ": " + columns_->describe() + ", " + rows_->describe() + ")";
    }
    return {};
}

void ShortTransform::executeMany(const Complex* in, Complex* out, int64_t count, Complex* scratch) const
{
    if (batchPlan_ && count == batch_) {
        X(execute_dft)(batchPlan_, const_cast<Complex*>(in), out);
        for (int64_t k = 0; k < count; ++k) matchDc(out[k * length_]);
        return;
    }
    for (int64_t k = 0; k < count; ++k) execute(in + k * length_, out + k * length_, scratch);
}

void ShortTransform::execute(const Complex* in, Complex* out, Complex* scratch) const
{
    executeOnce(in, out, scratch);
    matchDc(out[0]);
}

void ShortTransform::executeOnce(const Complex* in, Complex* out, Complex* scratch) const
{
    switch (kind_) {
    case Kind::library:
        X(execute_dft)(plan_, const_cast<Complex*>(in), out);
        return;
    case Kind::rader:
        executeRader(in, out, scratch);
        return;
    case Kind::split:
        executeSplit(in, out, scratch);
        return;
    }
}

void ShortTransform::executeRader(const Complex* in, Complex* out, Complex* scratch) const
{
    const int64_t m = length_ - 1;
    Complex* const inner = scratch + m;
    // Everything is read before anything is written: in may be out.
    const Real x0 = in[0][0], y0 = in[0][1];
    for (int64_t b = 0; b < m; ++b) copy(scratch[b], in[into_[static_cast<size_t>(b)]]);
    // X[0] takes U[0] as the transform of m makes it, before its matching:
    // its gain is then the kind's own (rawFirstGain), not that of a
    // matching whose product may round away.
    convolution_->executeOnce(scratch, scratch, inner);
    const Real sumRe = x0 + scratch[0][0], sumIm = y0 + scratch[0][1];
    convolution_->matchDc(scratch[0]);
    const Real* v = table_.data();
    for (int64_t c = 0; c < m; ++c, v += 2) multiply(scratch[c], v, scratch[c]);
    out[0][0] = sumRe;
    out[0][1] = sumIm;
    if (backward_) {
        X(execute_dft)(backward_, scratch, scratch);
        // FFTW's backward plan is the forward one conjugated: its output
        // 0, a plain sum, wants the same matching.
        convolution_->matchDc(scratch[0]);
        for (int64_t a = 0; a < m; ++a) {
            Complex& o = out[outOf_[static_cast<size_t>(a)]];
            o[0] = x0 + scratch[a][0];
            o[1] = y0 + scratch[a][1];
        }
        return;
    }
    // The inverse transform as the forward one read backwards: element a
    // of the convolution is element -a mod m of the forward transform.
    convolution_->execute(scratch, scratch, inner);
    for (int64_t a = 0; a < m; ++a) {
        const Complex& y = scratch[a == 0 ? 0 : m - a];
        Complex& o = out[outOf_[static_cast<size_t>(a)]];
        o[0] = x0 + y[0];
        o[1] = y0 + y[1];
    }
}

void ShortTransform::executeSplit(const Complex* in, Complex* out, Complex* scratch) const
{
    const int64_t a = columns_->length(), b = rows_->length();
    // The whole of in is read (into the middle array) before out is
    // written: in may be out.
    Complex* const middle = scratch;
    Complex* const line = middle + length_;
    Complex* const inner = line + std::max(a, b);
    // The columns j2: middle[j2 a + k1] = w_L^(j2 k1) sum_j1 in[j1 b + j2] w_a^(j1 k1).
    for (int64_t j2 = 0; j2 < b; ++j2) {
        for (int64_t j1 = 0; j1 < a; ++j1) copy(line[j1], in[j1 * b + j2]);
        columns_->execute(line, line, inner);
        Complex* column = middle + j2 * a;
        copy(column[0], line[0]);
        // r = j2 k1 < L: never reduced.
        for (int64_t k1 = 1, r = j2; k1 < a; ++k1, r += j2)
            multiply(line[k1], &table_[static_cast<size_t>(2 * r)], column[k1]);
    }
    // The rows k1: out[k1 + a k2] = sum_j2 middle[j2 a + k1] w_b^(j2 k2).
    for (int64_t k1 = 0; k1 < a; ++k1) {
        for (int64_t j2 = 0; j2 < b; ++j2) copy(line[j2], middle[j2 * a + k1]);
        rows_->execute(line, line, inner);
        for (int64_t k2 = 0; k2 < b; ++k2) copy(out[k1 + a * k2], line[k2]);
    }
}
