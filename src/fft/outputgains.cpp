#include "fft/outputgains.h"

#include "arith/dword.h"

#include <algorithm>
#include <vector>

OutputGains measureGains(int64_t L, int64_t outputs, const std::function<void(const Complex*, Complex*)>& transform,
                         int64_t leastRounds)
{
    if (L < 2) return {};
    const int64_t rounds = std::max<int64_t>(leastRounds, (outputs + L - 1) / L);
    std::vector<Real> xs(static_cast<size_t>(2 * L)), ys(static_cast<size_t>(2 * L));
    auto* const x = reinterpret_cast<Complex*>(xs.data());
    auto* const y = reinterpret_cast<Complex*>(ys.data());
    uint64_t state = 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(L);
    CompensatedSum computed, exact, dcError, dcSquare;
    for (int64_t round = 0; round < rounds; ++round) {
        // Inputs in [-1/2, 1/2) to the last bit of Real (two binary64
        // draws): inputs of fewer bits would make the first additions and
        // products exact and the gain measured not the data's.  Their
        // squares in double words.
        CompensatedSum re, im, energy;
        for (int64_t j = 0; j < L; ++j)
            for (int k = 0; k < 2; ++k) {
                Real v = 0;
                for (const Real scale : {RL(1.0), RL(0x1p-53)}) {
                    state = state * 6364136223846793005ull + 1442695040888963407ull;
                    v += static_cast<Real>(static_cast<double>(state >> 11) * 0x1p-53) * scale;
                }
                v -= RL(0.5);
                x[j][k] = v;
                (k == 0 ? re : im).add(v);
                const DWord square = twoProd(v, v);
                energy.add(square.hi);
                energy.add(square.lo);
            }
        transform(x, y);
        // Each output's square rounded once: errors of either sign, eps/2 at
        // most, which average out far below the gain measured.
        for (int64_t k = 1; k < L; ++k) {
            computed.addNonNegative(y[k][0] * y[k][0]);
            computed.addNonNegative(y[k][1] * y[k][1]);
        }
        const DWord sr = re.value(), si = im.value();
        const DWord dc = sr * sr + si * si;
        const DWord total = energy.value() * static_cast<Real>(L);
        exact.add(total.hi);
        exact.add(total.lo);
        exact.add(-dc.hi);
        exact.add(-dc.lo);
        // Re((X[0] - S) conj S) and |S|^2.
        const DWord cross = (DWord{y[0][0], 0} - sr) * sr + (DWord{y[0][1], 0} - si) * si;
        dcError.add(cross.hi);
        dcError.add(cross.lo);
        dcSquare.add(dc.hi);
        dcSquare.add(dc.lo);
    }
    const DWord excess = computed.value() - exact.value();
    OutputGains g;
    g.rest = excess.hi / exact.value().hi / 2;
    g.first = dcError.value().hi / dcSquare.value().hi;
    return g;
}
