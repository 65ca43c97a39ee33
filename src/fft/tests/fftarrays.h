// Arrays for the transform tests: FFTW-allocated Complex and an input with
// no structure a transform could favour.
#pragma once

#include "arith/dword.h"
#include "fft/shorttransform.h"
#include "precision/profile.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fftarrays {

inline double num(Real x) { return static_cast<double>(x); }

// n Complex from FFTW's allocator, freed with it.
struct Array {
    explicit Array(int64_t n) : data(static_cast<Complex*>(X(malloc)(sizeof(Complex) * static_cast<size_t>(n)))) {}
    ~Array() { X(free)(data); }
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;
    Complex* data;
};

// Deterministic parts in [-1/2, 1/2) from a linear congruential walk.
inline void fillInput(Complex* x, int64_t n, uint64_t seed)
{
    uint64_t state = seed;
    for (int64_t m = 0; m < n; ++m)
        for (int k = 0; k < 2; ++k) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            x[m][k] = static_cast<Real>(static_cast<double>(state >> 11) * 0x1p-53 - 0.5);
        }
}

// out = the forward DFT of in by FFTW's plan of the whole length; false
// when no plan could be made.
inline bool wholePlan(Complex* in, Complex* out, int64_t n)
{
    Plan plan = X(plan_dft_1d)(static_cast<int>(n), in, out, FFTW_FORWARD, FFTW_ESTIMATE);
    if (!plan) return false;
    X(execute)(plan);
    X(destroy_plan)(plan);
    return true;
}

// The rms difference of x from reference, relative to reference's 2-norm,
// in units of eps.
inline double rmsDifferenceInEps(const Complex* x, const Complex* reference, int64_t n)
{
    Real difference = 0, norm = 0;
    for (int64_t k = 0; k < n; ++k)
        for (int p = 0; p < 2; ++p) {
            const Real d = x[k][p] - reference[k][p];
            difference += d * d;
            norm += reference[k][p] * reference[k][p];
        }
    return std::sqrt(num(difference / norm)) / num(prof::epsilon);
}

// The DFT by its definition, each root w^r from the exact reduction and
// each sum compensated: within about an eps of the exact transform, with
// no structure shared with any fast algorithm.
inline void plainDft(const Complex* x, Complex* out, int64_t L)
{
    std::vector<Real> roots(static_cast<size_t>(2 * L));
    for (int64_t r = 0; r < L; ++r)
        forwardRoot(r, L, &roots[static_cast<size_t>(2 * r)], &roots[static_cast<size_t>(2 * r + 1)]);
    for (int64_t k = 0; k < L; ++k) {
        CompensatedSum re, im;
        for (int64_t j = 0, r = 0; j < L; ++j, r = (r + k) % L) {
            const Real c = roots[static_cast<size_t>(2 * r)], s = roots[static_cast<size_t>(2 * r + 1)];
            re.add(x[j][0] * c);
            re.add(-(x[j][1] * s));
            im.add(x[j][0] * s);
            im.add(x[j][1] * c);
        }
        out[k][0] = re.value().hi;
        out[k][1] = im.value().hi;
    }
}

}  // namespace fftarrays
