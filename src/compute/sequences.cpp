// The four input sequences of the transforms.
//
// With g a primitive root modulo the prime q, the residues e_m = g^m mod q
// run through 1 ... q-1 for m = 0 ... q-2, and x_m = e_m / q.  Because
// g^n = -1 (mod q) for n = (q-1)/2, x_{m+n} = 1 - x_m.  For a function f on
// (0, 1) the length-(q-1) DFT of f(x_m) is the character sum
// sum_a conj(chi_k(a)) f(a/q), chi_k(g) = exp(2 pi i k/(q-1)).  One radix-2
// decimation-in-frequency stage splits it into two length-n transforms:
//
//   odd k = 2j+1:   DFT_n of (f(x_m) - f(1-x_m)) e^{-i pi m/n},
//   even k = 2j:    DFT_n of  f(x_m) + f(1-x_m).
//
// The odd sequences (LGodd: f = log Gamma, AK: f(x) = x) carry the twiddle
// e^{-i pi m/n}; the even ones (S and LGeven) are already symmetric under
// x <-> 1-x and are real.  Only the first half of the walk is ever visited.
//
// The residues are stepped by one multiplication and one remainder per
// element, the twiddle angle by one addition, so every maker is a single
// pass over fftin without allocation.
#include "compute/sequences.h"

#include "mmap/mmap.h"
#include "s/arith.h"
#include "s/s.h"
#include "compute/logconst.h"
#include "type/type.h"

#include <cstdio>
#include <ctime>

namespace {

double now() { return static_cast<double>(std::clock()); }

// Saves fftin as basename + suffix and maps the copy read-only; without a
// base name nothing is written and fd is left alone.
Complex* saveCopy(Complex* fftin, int64_t n, const char* basename, const char* suffix, int* fd)
{
    if (!basename) return nullptr;
    return static_cast<Complex*>(mkmmapcopy(fftin, n, sizeof(Complex), basename, suffix, 'r', fd));
}

// fftin[m] = w(e_m) e^{-i theta_m} for m = 0 ... n-1.  The angle is
// accumulated, theta_{m+1} = theta_m + pi/n, and the first factor is
// exactly (1, 0).
template <class Value>
void fillTwiddled(Complex* fftin, int64_t n, int64_t q, int64_t g, Value w)
{
    if (n <= 0) return;
    const Real delta = pi / static_cast<Real>(n);
    int64_t e = 1;
    Real theta = 0, cs = 1, sn = 0;
    for (int64_t m = 0; m < n; ++m) {
        const Real v = w(e);
        fftin[m][0] = v * cs;
        fftin[m][1] = -v * sn;
        theta += delta;
        e = (g * e) % q;
        prof::rsincos(theta, &sn, &cs);
    }
}

}  // namespace

Complex* mkLGodd(Complex* fftin, int64_t n, int64_t q, int64_t g, const char* basename, int* fd)
{
    // log Gamma(x) - log Gamma(1-x) by the reflection formula
    // Gamma(x) Gamma(1-x) = pi / sin(pi x): 2 log Gamma(x) + log sin(pi x) - log pi.
    const Real lpi = logPi();

    const double start = now();
    const Real rq = static_cast<Real>(q);
    if constexpr (prof::relaxed) {
        const Real invq = RL(1.0) / rq;
        fillTwiddled(fftin, n, q, g, [&](int64_t e) {
            const Real x = static_cast<Real>(e) * invq;
            return (prof::rlog(prof::rsin(x * pi)) + 2 * prof::rlgamma(x)) - lpi;
        });
    } else {
        fillTwiddled(fftin, n, q, g, [&](int64_t e) {
            const Real x = static_cast<Real>(e) / rq;
            return (prof::rlog(prof::rsin(x * pi)) + 2 * prof::rlgamma(x)) - lpi;
        });
    }
    print_time("LNGammaOdd computation", start, now());
    return saveCopy(fftin, n, basename, ARRAY_SUFFIX("-LGodd"), fd);
}

Complex* mkAK(Complex* fftin, int64_t n, int64_t q, int64_t g, const char* basename, int* fd)
{
    // x - (1 - x) = (2e - q) / q; numerator and q are exact in Real.
    const double start = now();
    const Real rq = static_cast<Real>(q);
    if constexpr (prof::relaxed) {
        const Real invq = RL(1.0) / rq;
        fillTwiddled(fftin, n, q, g, [&](int64_t e) {
            const Real re = static_cast<Real>(e);
            return ((re + re) - rq) * invq;
        });
    } else {
        fillTwiddled(fftin, n, q, g,
                     [&](int64_t e) { return (static_cast<Real>(2 * e) - rq) / rq; });
    }
    print_time("AK computation", start, now());
    return saveCopy(fftin, n, basename, ARRAY_SUFFIX("-ak"), fd);
}

Complex* mkS(Complex* fftin, int64_t n, int64_t q, int64_t g, int bits, const char* basename, int* fd)
{
    // S(x) = 2 zeta''(0) - zeta''(0,x) - zeta''(0,1-x) is symmetric: the
    // element is real.  The first call of s builds its table and reports it.
    const double start = now();
    const Real rq = static_cast<Real>(q);
    if constexpr (prof::relaxed) {
        const Real invq = RL(1.0) / rq;
        int64_t e = 1;
        for (int64_t m = 0; m < n; ++m) {
            fftin[m][0] = s(bits, 0, static_cast<Real>(e) * invq);
            fftin[m][1] = 0;
            e = (g * e) % q;
        }
    } else {
        int64_t e = lpow_mod(g, 0, q);
        for (int64_t m = 0; m < n; ++m) {
            fftin[m][0] = s(bits, 0, static_cast<Real>(e) / rq);
            fftin[m][1] = 0;
            e = (g * e) % q;
        }
    }
    const double end = now();
    std::fflush(stdout);
    print_time("S computation", start, end);
    return saveCopy(fftin, n, basename, ARRAY_SUFFIX("-S"), fd);
}

Complex* mkLGeven(Complex* fftin, int64_t n, int64_t q, int64_t g, const char* basename, int* fd)
{
    // log Gamma(x) + log Gamma(1-x) - log pi = -log sin(pi x); the constant
    // log pi would only reach the principal character and is left out.
    const double start = now();
    const Real rq = static_cast<Real>(q);
    int64_t e = 1;
    if constexpr (prof::relaxed) {
        const Real piOverQ = pi / rq;
        for (int64_t m = 0; m < n; ++m) {
            fftin[m][0] = -prof::rlog(prof::rsin(static_cast<Real>(e) * piOverQ));
            fftin[m][1] = 0;
            e = (g * e) % q;
        }
    } else {
        for (int64_t m = 0; m < n; ++m) {
            fftin[m][0] = -prof::rlog(prof::rsin((static_cast<Real>(e) / rq) * pi));
            fftin[m][1] = 0;
            e = (g * e) % q;
        }
    }
    print_time("mkLGeven", start, now());
    std::fflush(stdout);
    return saveCopy(fftin, n, basename, ARRAY_SUFFIX("-LGeven"), fd);
}
