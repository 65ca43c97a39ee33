#include "fft/transformrotation.h"

#include "parallel/threads.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Jacobi's symbol (a|n) for odd n > 0.
int jacobi(uint64_t a, uint64_t n)
{
    int r = 1;
    a %= n;
    while (a != 0) {
        while (a % 2 == 0) {
            a /= 2;
            if (n % 8 == 3 || n % 8 == 5) r = -r;
        }
        const uint64_t t = a;
        a = n;
        n = t;
        if (a % 4 == 3 && n % 4 == 3) r = -r;
        a %= n;
    }
    return n == 1 ? r : 0;
}

int64_t chirpExponent(int64_t n, int64_t m)
{
    const auto mod = static_cast<unsigned __int128>(2 * n);
    const auto mm = static_cast<unsigned __int128>(m);
    const unsigned __int128 factor = n % 2 == 0 ? 1 : static_cast<unsigned __int128>(n + 1);
    return static_cast<int64_t>(mm * mm % mod * factor % mod);
}

}  // namespace

Chirp::Chirp(int64_t n) : n_(n), eighths_(0), table_(n)
{
    if (n % 2 == 0) {
        eighths_ = 1;  // e^{i pi/4}
    } else {
        // (h|n) eps_n: eps_n = 1 (n = 1 mod 4) or i (n = 3 mod 4), times +-1.
        const int sign = jacobi(static_cast<uint64_t>((n + 1) / 2), static_cast<uint64_t>(n));
        eighths_ = (n % 4 == 1 ? 0 : 2) + (sign < 0 ? 4 : 0);
    }
}

void Chirp::at(int64_t m, Real* x) const
{
    // e^{i pi e/n} for 0 <= e < 2n: the table's angle, or pi more.
    const int64_t e = chirpExponent(n_, m);
    Real c, s;
    if (e < n_) {
        table_.at(e, &c, &s);
    } else {
        table_.at(e - n_, &c, &s);
        c = -c;
        s = -s;
    }
    x[0] = c;
    x[1] = s;
}

Real rotationOf(const Chirp& chirp, const RotationSums& total)
{
    // Turned back by the constant's phase in double words: the angle is
    // of the order of eps, so the imaginary part left is the difference
    // of two nearly equal sums, which one rounding to Real would lose.
    DWord a = total.re.value(), b = total.im.value();
    int eighths = chirp.phaseEighths();
    for (; eighths >= 2; eighths -= 2) {
        const DWord t = a;  // times -i: a quarter turn is exact
        a = b;
        b = -t;
    }
    if (eighths == 1) {
        // times 1 - i, an eighth with a scale that leaves the angle.
        const DWord t = a + b;
        b = b - a;
        a = t;
    }
    const Real re = a.hi + a.lo, im = b.hi + b.lo;
    if (!(re > 0)) return 0;
    return im / re;
}

Real measureRotation(int64_t n, Complex* z, const std::function<void()>& transform, const Complex* outputs,
                     const std::function<int64_t(int64_t)>& place)
{
    const Chirp chirp(n);
    forEachBlock(n, [&](int64_t, int64_t begin, int64_t end) {
        for (int64_t m = begin; m < end; ++m) chirp.at(m, z[m]);
    });
    transform();
    std::vector<RotationSums> partial(static_cast<std::size_t>(blockCount(n)));
    forEachBlock(n, [&](int64_t block, int64_t begin, int64_t end) {
        partial[static_cast<std::size_t>(block)] =
            rotationSums(chirp, begin, end, [&](int64_t k) -> const Complex& { return outputs[place(k)]; });
    });
    RotationSums total;
    for (const RotationSums& p : partial) total.merge(p);
    return rotationOf(chirp, total);
}
