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
// The sum of L'/L(1, chi) - R over the half's characters is the half's share
// of the Euler-Kronecker constants; restricted to the characters of a
// subfield it is that field's share (one partial sum per divisor of q - 1).
// Conjugate characters are both in the half, so the imaginary parts cancel
// and only real parts are summed.
#include "compute/results.h"

#include "compute/logconst.h"
#include "compute/scan.h"
#include "type/type.h"

#include <cfloat>
#include <cstdio>
#include <ctime>

namespace {

double now() { return static_cast<double>(std::clock()); }

void printValue(const char* label, Real x) { std::printf("%s%s\n", label, realText(prof::diagFormat, x)); }

// One headline number; a text the quad build leaves out is not printed.
void printNumber(const prof::RealFormat& f, Real x)
{
    if (const char* text = realText(f, x)) std::fputs(text, stdout);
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

}  // namespace

ResultRecord oddResult(const Complex* X, const Complex* Y, int64_t n, int64_t q, uint64_t N,
                       const int64_t* divisors)
{
    std::printf("%s", "Computing the sum and minmax over odd characters");
    std::fflush(stdout);
    const double start = now();

    std::vector<Real> T(N, Real(0));
    const Real qr = static_cast<Real>(q);
    const Real R = sharedR();
    const Real logq = prof::rlog(qr);

    // Q = |L'/L(1,chi)|^2, I = q^2 |Y|^2 = (q^2 / pi^2) q |L(1,chi)|^2,
    // W = |R Y + X|^2 = (q / pi^2) |L'(1,chi)|^2.
    Extremes Qx(prof::realMax), Ix(prof::realMax), Wx(prof::realMax);
    Real K = 0;  // sum of log(q |Y|) = sum of log |L(1,chi)| + n (1.5 log q - log pi)
    for (int64_t j = 0; j < n; ++j) {
        const long k = static_cast<long>(2 * j + 1);
        const Real xr = X[j][0], xi = X[j][1], yr = Y[j][0], yi = Y[j][1];
        const auto [I, J, P] = oddQuotients(X[j], Y[j], qr);  // |qY|^2, Re(X / (q Y)), Im(X / Y)
        // T[0] takes every character; T[t] those of the subfield of degree
        // (q-1)/d_t, whose indexes are the multiples of d_t.
        T[0] = J + T[0];
        for (uint64_t t = 1; t < N; ++t)
            if (k % divisors[t] == 0) T[t] = T[t] + J;
        const Real wr = R * yr + xr, wi = R * yi + xi;
        const Real W = wr * wr + wi * wi;
        K = K + RL(0.5) * prof::rlog(I);
        const Real lr = R + qr * J;
        const Real Q = lr * lr + P * P;
        Qx.update(Q, k);
        Ix.update(I, k);
        Wx.update(W, k);
    }

    // log r = sum log |L(1,chi)| over the odd characters; with the class
    // number formula h1 = 2q prod(|B_{1,chi}| / 2) and |B_{1,chi}| = |Y|,
    // log h1 = log(2q) - n log 2 + sum log |Y| = (1 - n)(log q + log 2) + K.
    const Real nr = static_cast<Real>(n);
    const Real realcorrection = nr * (logPi() - RL(1.5) * logq);
    const Real logr = realcorrection + K;
    const Real r = prof::rexp(logr);
    const Real Hcorr = static_cast<Real>(1 - n) * (logq + logTwo());
    const Real logh1 = Hcorr + K;

    std::printf("\n *** indexes for minimal and maximal odd characters L'/L (1,chi) \n ");
    std::printf("chiminodd index = %ld\n", Qx.kmin);
    std::printf("chimaxodd index = %ld\n", Qx.kmax);
    printValue("Kummer_realcorrection = ", realcorrection);
    printValue("Kummer_res = ", K);
    printValue("Kummer (r) = ", r);
    printValue("log r = ", logr);
    printValue("H_correction = ", Hcorr);
    printValue("log h1 = ", logh1);
    printValue("log Pi_odd = ", logr);
    std::printf("\n *** indexes for minimal and maximal odd characters L (1,chi) \n ");
    std::printf("chiminoddL index = %ld\n", Ix.kmin);
    std::printf("chimaxoddL index = %ld\n", Ix.kmax);
    std::printf("\n *** indexes for minimal and maximal odd characters L'(1,chi) \n ");
    std::printf("chiminoddLprime index = %ld\n", Wx.kmin);
    std::printf("chimaxoddLprime index = %ld\n", Wx.kmax);

    ResultRecord rec;
    rec.divisorSums.resize(N);
    for (uint64_t t = 0; t < N; ++t) rec.divisorSums[t] = qr * T[t];
    const double end = now();

    printResultLine("\n *** First: oddresult = ", qr * T[0], T[0]);
    print_time("OddResult computation", start, end);
    std::fflush(stdout);

    const Real sqrtq = prof::rsqrt(qr);
    rec.res = qr * T[0];
    rec.kmin = Qx.kmin, rec.kmax = Qx.kmax, rec.kminL = Ix.kmin, rec.kmaxL = Ix.kmax;
    rec.kminLprime = Wx.kmin, rec.kmaxLprime = Wx.kmax;
    rec.max = prof::rsqrt(Qx.max);
    rec.min = prof::rsqrt(Qx.min);
    rec.Kummer = r;
    rec.logh1 = logh1;
    rec.logPi = logr;
    if constexpr (prof::relaxed) {
        const Real invQSqrtQ = 1 / (qr * sqrtq), invSqrtQ = 1 / sqrtq;
        rec.maxL = pi * prof::rsqrt(Ix.max) * invQSqrtQ;
        rec.minL = pi * prof::rsqrt(Ix.min) * invQSqrtQ;
        rec.maxLprime = pi * prof::rsqrt(Wx.max) * invSqrtQ;
        rec.minLprime = pi * prof::rsqrt(Wx.min) * invSqrtQ;
    } else {
        rec.maxL = pi * prof::rsqrt(Ix.max) / (qr * sqrtq);
        rec.minL = pi * prof::rsqrt(Ix.min) / (qr * sqrtq);
        rec.maxLprime = pi * prof::rsqrt(Wx.max) / sqrtq;
        rec.minLprime = pi * prof::rsqrt(Wx.min) / sqrtq;
    }
    return rec;
}

ResultRecord evenResult(const Complex* X, const Complex* Y, int64_t n, int64_t q, uint64_t N,
                        const int64_t* divisors)
{
    std::vector<Real> T(N, Real(0));
    std::printf("Computing the sum and minmax over even characters ...");
    const double start = now();

    const Real qr = static_cast<Real>(q);
    const Real R = sharedR();
    const Real R2 = R + R;
    // The minima of this half start at the largest extended value in both
    // builds (widened exactly in the quad build).
    const Real sentinel = static_cast<Real>(LDBL_MAX);

    // P = |L'/L(1,chi)|^2, G = |X|^2 = (q / 4) |L(1,chi)|^2,
    // W = |2 R X + Y|^2 = q |L'(1,chi)|^2.
    Extremes Px(sentinel), Gx(sentinel), Wx(sentinel);
    Real K = 0;  // sum of log |X|
    // Element 0 belongs to chi_0 and is never read.
    for (int64_t j = 1; j < n; ++j) {
        const long k = static_cast<long>(2 * j);
        const Real xr = X[j][0], xi = X[j][1], yr = Y[j][0], yi = Y[j][1];
        const auto [G, H, V] = evenQuotients(X[j], Y[j]);  // |X|^2, Re(Y / X), Im(Y / X) / 2
        // The even characters of the subfield of degree (q-1)/d_t are those
        // whose index 2j is a multiple of 2 d_t, that is j a multiple of d_t.
        T[0] = H + T[0];
        for (uint64_t t = 1; t < N; ++t)
            if (j % divisors[t] == 0) T[t] = T[t] + H;
        K = K + RL(0.5) * prof::rlog(G);
        const Real lr = R + RL(0.5) * H;
        const Real P = lr * lr + V * V;
        const Real wr = yr + R2 * xr, wi = yi + R2 * xi;
        const Real W = wr * wr + wi * wi;
        Px.update(P, k);
        Gx.update(G, k);
        Wx.update(W, k);
    }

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
    const Real logPiEven =
        K + static_cast<Real>(n - 1) * (logTwo() - RL(0.5) * prof::rlog(qr));
    printValue("log Pi_even = ", logPiEven);

    ResultRecord rec;
    rec.divisorSums.resize(N);
    for (uint64_t t = 0; t < N; ++t) rec.divisorSums[t] = T[t] * RL(0.5);
    const double end = now();

    printResultLine("\n *** Second: evenresult = ", T[0] * RL(0.5), T[0]);
    print_time("EvenResult computation", start, end);
    std::fflush(stdout);

    const Real sqrtq = prof::rsqrt(qr);
    rec.res = T[0] * RL(0.5);
    rec.kmin = Px.kmin, rec.kmax = Px.kmax, rec.kminL = Gx.kmin, rec.kmaxL = Gx.kmax;
    rec.kminLprime = Wx.kmin, rec.kmaxLprime = Wx.kmax;
    rec.max = prof::rsqrt(Px.max);
    rec.min = prof::rsqrt(Px.min);
    rec.Kummer = 0;
    rec.logh1 = 0;
    rec.logPi = logPiEven;
    if constexpr (prof::relaxed) {
        const Real invSqrtQ = 1 / sqrtq;
        rec.maxL = 2 * prof::rsqrt(Gx.max) * invSqrtQ;
        rec.minL = 2 * prof::rsqrt(Gx.min) * invSqrtQ;
        rec.maxLprime = prof::rsqrt(Wx.max) * invSqrtQ;
        rec.minLprime = prof::rsqrt(Wx.min) * invSqrtQ;
    } else {
        rec.maxL = 2 * prof::rsqrt(Gx.max) / sqrtq;
        rec.minL = 2 * prof::rsqrt(Gx.min) / sqrtq;
        rec.maxLprime = prof::rsqrt(Wx.max) / sqrtq;
        rec.minLprime = prof::rsqrt(Wx.min) / sqrtq;
    }
    return rec;
}
