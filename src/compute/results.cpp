// The odd and the even result: one pass over the two transforms of a half.
//
// Index the characters modulo q by chi_k(g) = exp(2 pi i k / (q-1)).  After
// the forward transforms, element j of an odd sequence belongs to the odd
// character k = 2j + 1 and element j of an even sequence to the even
// character k = 2j.  With R = gamma + log(2 pi):
//
// odd chi, X = sum chi~(a) log Gamma(a/q), Y = sum chi~(a) a/q (chi~ the
// conjugate character, sums over a = 1 .. q-1):
//     |L(1, chi)|  = pi |Y| / sqrt q,
//     |L'(1, chi)| = pi |R Y + X| / sqrt q,
//     L'/L(1, chi) = R + X / Y;
// even chi != chi_0, X = sum chi~(a) log Gamma(a/q), Y = -sum chi~(a) zeta''(0, a/q):
//     |L(1, chi)|  = 2 |X| / sqrt q,
//     |L'(1, chi)| = |2 R X + Y| / sqrt q,
//     L'/L(1, chi) = R + Y / (2 X).
//
// The half's share of the Euler-Kronecker constant of a field is the sum
// of Re L'/L(1, chi) over the half's characters of that field; conjugate
// characters are both in the half, so imaginary parts cancel.  The parts
// Re(X/Y) (or Re(Y/X)/2) are added up in a compensated sum that keeps its
// low part, and R, a double word, is added count times to that double word:
// the result is as good as a sum of the characters' own terms R + Re(X/Y)
// in twice the working precision.  A sum rounded to one Real before n R is
// added would cancel two numbers of size n R and lose digits in proportion
// to n.  In the same way the sum of log |L(1, chi)| is the logarithm of the
// product of the |L(1, chi)|^2, each formed with the head of its constant
// factor; the tail's share is added once for all characters.
//
// The characters of the subfield of degree (q-1)/d are those with d | k.
// For each divisor only those are visited: in the odd half k = 2j+1 with d
// odd, j = (d-1)/2 + i d; in the even half the real subfield's characters,
// lcm(2, d) | k, that is j a multiple of d (odd d) or of d/2 (even d).
//
// Both scans cut the index range into blocks of a fixed length, fill one
// partial result per block in parallel and combine them in block order, so
// that the result is the same for any number of threads.  Each extreme is
// taken over one member of every conjugate pair, the one with the smaller
// index (chi_k and chi_{q-1-k} have equal moduli), so the printed index is
// always min(k, q-1-k).
#include "compute/results.h"

#include "compute/logconst.h"
#include "compute/scan.h"
#include "s/dword.h"
#include "type/type.h"

#include <cfloat>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

double now() { return static_cast<double>(std::clock()); }

// Characters per block of the parallel loops (independent of the thread count).
constexpr int64_t blockLength = 1 << 13;

void printValue(const char* label, Real x) { std::printf("%s%s\n", label, formatText(prof::diagFormat, x).c_str()); }

// One headline number; a text the quad build leaves out is not printed.
void printNumber(const prof::RealFormat& f, Real x)
{
    std::fputs(formatText(f, x).c_str(), stdout);
}

// "\n *** First: oddresult = <value>, (res = <raw sum>)" and its even twin.
void printResultLine(const char* head, Real value, Real rawSum)
{
    std::fputs(head, stdout);
    printNumber(prof::resultFormat, value);
    std::fputs(prof::isQuad ? ",  (res = " : ", (res = ", stdout);
    printNumber(prof::rawSumFormat, rawSum);
    std::fputs(")\n", stdout);
}

// Combines extremes of later blocks into a: only a strictly better value
// replaces one, so among equals the earlier block (smaller index) wins.
void mergeExtremes(Extremes& a, const Extremes& b)
{
    if (b.min < a.min) {
        a.min = b.min;
        a.kmin = b.kmin;
    }
    if (b.max > a.max) {
        a.max = b.max;
        a.kmax = b.kmax;
    }
}

// The characters j = offset + i step (i >= 0, j < n) of one field.
struct Stride {
    int64_t offset, step, count;
};

// Adds the terms t[j - j0], j0 <= j < j1, of each stride to its sum: the
// per-field sums read the terms the scan has just formed for its block,
// so each character's quotient is computed once and the block is in cache.
void addStrides(const std::vector<Stride>& strides, const Real* t, int64_t j0, int64_t j1,
                std::vector<CompensatedSum>& sums)
{
    for (std::size_t u = 0; u < strides.size(); ++u) {
        const Stride& st = strides[u];
        int64_t j = st.offset;
        if (j < j0) j += (j0 - st.offset + st.step - 1) / st.step * st.step;
        CompensatedSum& sum = sums[u];
        for (; j < j1; j += st.step) sum.add(t[j - j0]);
    }
}

// The block's terms, one buffer per thread, made once.
Real* termBuffer()
{
    thread_local std::vector<Real> buffer;
    buffer.resize(static_cast<std::size_t>(blockLength));
    return buffer.data();
}

// A product of positive factors kept as a significand in [1/2, 1) and a
// binary exponent.  Its logarithm is the sum of the factors' logarithms at
// one multiplication a factor (each rounding, of relative size eps, costs
// the logarithm an absolute eps, as a rounded logarithm would) and one
// logarithm a block.  Renormalised every 64 factors: the factors here, the
// squares |L(1, chi)|^2, stay far inside 2^(+-200), so the significand
// never leaves the exponent range.
struct LogProduct {
    Real m = 1;
    int64_t e = 0;
    int pending = 0;

    void mul(Real z)
    {
        m = m * z;
        if (++pending == 64) normalize();
    }
    void normalize()
    {
        int k = 0;
        m = prof::rfrexp(m, &k);
        e += k;
        pending = 0;
    }
};

// Sum of log z over the blocks' products (z the factors), as a double word.
struct LogSum {
    CompensatedSum significands;
    int64_t exponent = 0;

    void merge(LogProduct p)
    {
        if (p.m == 1 && p.e == 0) return;  // no factor (or a product of exactly 1)
        p.normalize();
        significands.add(prof::rlog(p.m));
        exponent += p.e;
    }
    DWord value() const { return significands.value() + logTwoDW() * static_cast<Real>(exponent); }
};

// Per-block partial results of a scan.
struct BlockResult {
    CompensatedSum ek;
    LogProduct modulus;
    Extremes a, b, c;
    std::vector<CompensatedSum> fields;  // one per stride
    BlockResult(Real sentinel, std::size_t strides) : a(sentinel), b(sentinel), c(sentinel), fields(strides) {}
};

// The whole half from its blocks, in block order: the sum of the terms and
// the extremes in all, the logarithms of the products in *logL (the
// per-field sums are combined by fieldSums).
BlockResult combineBlocks(const std::vector<BlockResult>& part, Real sentinel, LogSum* logL)
{
    BlockResult all(sentinel, 0);
    for (const BlockResult& r : part) {
        all.ek.merge(r.ek);
        logL->merge(r.modulus);
        mergeExtremes(all.a, r.a);
        mergeExtremes(all.b, r.b);
        mergeExtremes(all.c, r.c);
    }
    return all;
}

// The sum of R + term over each stride's characters, from the blocks' sums
// in block order.
std::vector<Real> fieldSums(const std::vector<BlockResult>& part, const std::vector<Stride>& strides, DWord R)
{
    std::vector<Real> out(strides.size());
    for (std::size_t u = 0; u < strides.size(); ++u) {
        CompensatedSum sum;
        for (const BlockResult& r : part) sum.merge(r.fields[u]);
        out[u] = (sum.value() + R * static_cast<Real>(strides[u].count)).hi;
    }
    return out;
}

}  // namespace

ResultRecord oddResult(const Complex* X, const Complex* Y, int64_t n, int64_t q, uint64_t N,
                       const int64_t* divisors)
{
    std::printf("%s", "Computing the sum and minmax over odd characters");
    std::fflush(stdout);
    const double start = now();

    const Real qr = static_cast<Real>(q);
    const DWord R = sharedRdw();
    const DWord logq = logOfInteger(q);
    // |L(1,chi)|^2 = c |Y|^2, c = pi^2 / q.  The factors c.hi |Y|^2 are of
    // the size of |L(1,chi)|^2, so that each costs the logarithm a rounding
    // of the size of eps (log I would round at the size of eps log q^3);
    // log(c / c.hi) = c.lo / c.hi is added once per character at the end.
    const DWord c = (piDW() * piDW()) / qr;
    const Real cTail = RL(0.5) * (c.lo / c.hi);
    // log |L(1,chi)| = log(pi sqrt(I) / q^(3/2)) = log(I)/2 + cL.
    const DWord cL = logPiDW() - logq * RL(1.5);

    // L'/L(1, chi) = R + X/Y = R + q J; the sums take q J.  The odd
    // characters of the field of an odd d; an even d has none.
    std::vector<Stride> strides;
    std::vector<int64_t> which(N, -1);  // index into strides; -1: no character
    for (uint64_t t = 1; t < N; ++t) {
        const int64_t d = divisors[t];
        const int64_t offset = (d - 1) / 2;
        if (d % 2 == 0 || offset >= n) continue;
        which[t] = static_cast<int64_t>(strides.size());
        strides.push_back({offset, d, (n - offset + d - 1) / d});
    }

    // Q = |L'/L(1,chi)|^2, I = q^2 |Y|^2 = (q^2 / pi^2) q |L(1,chi)|^2,
    // W = |R Y + X|^2 = (q / pi^2) |L'(1,chi)|^2, over j <= n-1-j (the
    // conjugate of k = 2j+1 is 2(n-1-j)+1).
    const int64_t blocks = (n + blockLength - 1) / blockLength;
    std::vector<BlockResult> part(static_cast<std::size_t>(blocks), BlockResult(prof::realMax, strides.size()));
#pragma omp parallel for schedule(static)
    for (int64_t b = 0; b < blocks; ++b) {
        BlockResult& r = part[static_cast<std::size_t>(b)];
        Real* terms = termBuffer();
        const int64_t j0 = b * blockLength;
        const int64_t j1 = j0 + blockLength < n ? j0 + blockLength : n;
        for (int64_t j = j0; j < j1; ++j) {
            const auto [I, J, P] = oddQuotients(X[j], Y[j], qr);  // |qY|^2, Re(X / (q Y)), Im(X / Y)
            const Real term = qr * J;
            terms[j - j0] = term;
            r.ek.add(term);
            r.modulus.mul(c.hi * (Y[j][0] * Y[j][0] + Y[j][1] * Y[j][1]));
            if (j <= n - 1 - j) {
                const long k = static_cast<long>(2 * j + 1);
                const Real lr = R.hi + term;
                const Real wr = R.hi * Y[j][0] + X[j][0], wi = R.hi * Y[j][1] + X[j][1];
                r.a.update(lr * lr + P * P, k);
                r.b.update(I, k);
                r.c.update(wr * wr + wi * wi, k);
            }
        }
        addStrides(strides, terms, j0, j1, r.fields);
    }
    LogSum logL;
    const BlockResult all = combineBlocks(part, prof::realMax, &logL);
    const Extremes &Qx = all.a, &Ix = all.b, &Wx = all.c;

    // Sum of L'/L(1, chi) over the odd characters of each field.
    const std::vector<Real> sums = fieldSums(part, strides, R);
    std::vector<Real> fields(N > 0 ? N - 1 : 0);
    for (uint64_t t = 1; t < N; ++t) fields[t - 1] = which[t] < 0 ? 0 : sums[static_cast<std::size_t>(which[t])];
    const DWord total = all.ek.value() + R * static_cast<Real>(n);

    // log r = sum log |L(1,chi)| over the odd characters; with the class
    // number formula h1 = 2q prod(|B_{1,chi}| / 2) and |B_{1,chi}| = |Y|,
    // log h1 = log(2q) - n log 2 + sum log |Y| = (1 - n)(log q + log 2) + K,
    // K = sum log(q |Y|) = log r - n cL.
    const DWord logr = logL.value() * RL(0.5) + twoProd(static_cast<Real>(n), cTail);
    const DWord realcorrection = cL * static_cast<Real>(n);
    const DWord K = logr - realcorrection;
    const DWord Hcorr = (logq + logTwoDW()) * static_cast<Real>(1 - n);
    const Real logh1 = (Hcorr + K).hi;
    const Real r = prof::rexp(logr.hi);

    std::printf("\n *** indexes for minimal and maximal odd characters L'/L (1,chi) \n ");
    std::printf("chiminodd index = %ld\n", Qx.kmin);
    std::printf("chimaxodd index = %ld\n", Qx.kmax);
    printValue("Kummer_realcorrection = ", realcorrection.hi);
    printValue("Kummer_res = ", K.hi);
    printValue("Kummer (r) = ", r);
    printValue("log r = ", logr.hi);
    printValue("H_correction = ", Hcorr.hi);
    printValue("log h1 = ", logh1);
    printValue("log Pi_odd = ", logr.hi);
    std::printf("\n *** indexes for minimal and maximal odd characters L (1,chi) \n ");
    std::printf("chiminoddL index = %ld\n", Ix.kmin);
    std::printf("chimaxoddL index = %ld\n", Ix.kmax);
    std::printf("\n *** indexes for minimal and maximal odd characters L'(1,chi) \n ");
    std::printf("chiminoddLprime index = %ld\n", Wx.kmin);
    std::printf("chimaxoddLprime index = %ld\n", Wx.kmax);

    // divisorSums: the whole sums of L'/L(1, chi) per field; res: the
    // half's result as printed, the sum of L'/L(1, chi) - R.
    ResultRecord rec;
    rec.divisorSums.resize(N);
    if (N > 0) rec.divisorSums[0] = total.hi;
    for (uint64_t t = 1; t < N; ++t) rec.divisorSums[t] = fields[t - 1];
    const Real oddresult = all.ek.value().hi;
    const double end = now();

    printResultLine("\n *** First: oddresult = ", oddresult, oddresult / qr);
    print_time("OddResult computation", start, end);
    std::fflush(stdout);

    const Real sqrtq = prof::rsqrt(qr);
    rec.res = oddresult;
    rec.kmin = Qx.kmin, rec.kmax = Qx.kmax, rec.kminL = Ix.kmin, rec.kmaxL = Ix.kmax;
    rec.kminLprime = Wx.kmin, rec.kmaxLprime = Wx.kmax;
    rec.max = prof::rsqrt(Qx.max);
    rec.min = prof::rsqrt(Qx.min);
    rec.Kummer = r;
    rec.logh1 = logh1;
    rec.logPi = logr.hi;
    rec.maxL = pi * prof::rsqrt(Ix.max) / (qr * sqrtq);
    rec.minL = pi * prof::rsqrt(Ix.min) / (qr * sqrtq);
    rec.maxLprime = pi * prof::rsqrt(Wx.max) / sqrtq;
    rec.minLprime = pi * prof::rsqrt(Wx.min) / sqrtq;
    return rec;
}

ResultRecord evenResult(const Complex* X, const Complex* Y, int64_t n, int64_t q, uint64_t N,
                        const int64_t* divisors)
{
    std::printf("Computing the sum and minmax over even characters ...");
    const double start = now();

    const Real qr = static_cast<Real>(q);
    const DWord R = sharedRdw();
    const Real R2 = R.hi + R.hi;
    // |L(1,chi)|^2 = c G, c = 4/q, G = |X|^2: the factors are c.hi G, and
    // log(c / c.hi) is added once per character at the end.
    const DWord c = DWord{4, 0} / qr;
    const Real cTail = RL(0.5) * (c.lo / c.hi);
    // The minima of this half start at the largest extended value in both
    // builds (widened exactly in the quad build).
    const Real sentinel = static_cast<Real>(LDBL_MAX);

    // L'/L(1, chi) = R + Re(Y/X)/2 = R + H/2; the sums take H/2.  The real
    // subfield of the field of d: j a multiple of d (odd d) or of d/2 (even
    // d), 0 < j < n.  An odd d and 2d have the same one (lcm(2, d) = 2d),
    // so each step is summed once; a step of 1 takes every character.
    std::vector<Stride> strides;
    std::vector<int64_t> which(N, -1);  // index into strides; -1: every character
    for (uint64_t t = 1; t < N; ++t) {
        const int64_t d = divisors[t];
        const int64_t step = d % 2 != 0 ? d : d / 2;
        if (step == 1) continue;
        for (std::size_t u = 0; u < strides.size() && which[t] < 0; ++u)
            if (strides[u].step == step) which[t] = static_cast<int64_t>(u);
        if (which[t] < 0) {
            which[t] = static_cast<int64_t>(strides.size());
            strides.push_back({step, step, n > 1 ? (n - 1) / step : 0});
        }
    }

    // P = |L'/L(1,chi)|^2, G = |X|^2 = (q / 4) |L(1,chi)|^2,
    // W = |2 R X + Y|^2 = q |L'(1,chi)|^2, over j <= n-j (the conjugate of
    // k = 2j is 2(n-j)).  Element 0 belongs to chi_0 and is never read.
    const int64_t blocks = (n + blockLength - 1) / blockLength;
    std::vector<BlockResult> part(static_cast<std::size_t>(blocks), BlockResult(sentinel, strides.size()));
#pragma omp parallel for schedule(static)
    for (int64_t b = 0; b < blocks; ++b) {
        BlockResult& r = part[static_cast<std::size_t>(b)];
        Real* terms = termBuffer();
        const int64_t j0 = b == 0 ? 1 : b * blockLength;
        const int64_t j1 = (b + 1) * blockLength < n ? (b + 1) * blockLength : n;
        for (int64_t j = j0; j < j1; ++j) {
            const auto [G, H, V] = evenQuotients(X[j], Y[j]);  // |X|^2, Re(Y / X), Im(Y / X) / 2
            const Real term = RL(0.5) * H;
            terms[j - j0] = term;
            r.ek.add(term);
            r.modulus.mul(c.hi * G);
            if (j <= n - j) {
                const long k = static_cast<long>(2 * j);
                const Real lr = R.hi + term;
                const Real wr = Y[j][0] + R2 * X[j][0], wi = Y[j][1] + R2 * X[j][1];
                r.a.update(lr * lr + V * V, k);
                r.b.update(G, k);
                r.c.update(wr * wr + wi * wi, k);
            }
        }
        if (j0 < j1) addStrides(strides, terms, j0, j1, r.fields);
    }
    LogSum logL;
    const BlockResult all = combineBlocks(part, sentinel, &logL);
    const Extremes &Px = all.a, &Gx = all.b, &Wx = all.c;
    const int64_t count = n > 1 ? n - 1 : 0;  // the even characters chi != chi_0
    const DWord total = all.ek.value() + R * static_cast<Real>(count);
    const std::vector<Real> sums = fieldSums(part, strides, R);
    std::vector<Real> fields(N > 0 ? N - 1 : 0);
    for (uint64_t t = 1; t < N; ++t)
        fields[t - 1] = which[t] < 0 ? total.hi : sums[static_cast<std::size_t>(which[t])];

    std::printf("\n *** indexes for minimal and maximal even characters L'/L (1,chi) \n ");
    std::printf("chimineven index = %ld\n", Px.kmin);
    std::printf("chimaxeven index = %ld\n", Px.kmax);
    std::printf("\n *** indexes for minimal and maximal even characters L(1,chi) \n ");
    std::printf("chiminevenL index = %ld\n", Gx.kmin);
    std::printf("chimaxevenL index = %ld\n", Gx.kmax);
    std::printf("\n *** indexes for minimal and maximal even characters L'(1,chi) \n ");
    std::printf("chiminevenLprime index = %ld\n", Wx.kmin);
    std::printf("chimaxevenLprime index = %ld\n", Wx.kmax);

    // sum over the n - 1 even characters chi != chi_0 of log(2 |X| / sqrt q)
    const Real logPiEven = (logL.value() * RL(0.5) + twoProd(static_cast<Real>(count), cTail)).hi;
    printValue("log Pi_even = ", logPiEven);

    ResultRecord rec;
    rec.divisorSums.resize(N);
    if (N > 0) rec.divisorSums[0] = total.hi;
    for (uint64_t t = 1; t < N; ++t) rec.divisorSums[t] = fields[t - 1];
    const Real evenresult = all.ek.value().hi;
    const double end = now();

    printResultLine("\n *** Second: evenresult = ", evenresult, evenresult + evenresult);
    print_time("EvenResult computation", start, end);
    std::fflush(stdout);

    const Real sqrtq = prof::rsqrt(qr);
    rec.res = evenresult;
    rec.kmin = Px.kmin, rec.kmax = Px.kmax, rec.kminL = Gx.kmin, rec.kmaxL = Gx.kmax;
    rec.kminLprime = Wx.kmin, rec.kmaxLprime = Wx.kmax;
    rec.max = prof::rsqrt(Px.max);
    rec.min = prof::rsqrt(Px.min);
    rec.Kummer = 0;
    rec.logh1 = 0;
    rec.logPi = logPiEven;
    rec.maxL = 2 * prof::rsqrt(Gx.max) / sqrtq;
    rec.minL = 2 * prof::rsqrt(Gx.min) / sqrtq;
    rec.maxLprime = prof::rsqrt(Wx.max) / sqrtq;
    rec.minLprime = prof::rsqrt(Wx.min) / sqrtq;
    return rec;
}
