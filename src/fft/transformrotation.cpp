#include "fft/transformrotation.h"

#include "fft/gain.h"
#include "fft/packedpair.h"

#include "parallel/threads.h"

#include <cmath>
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

namespace {

// The sums turned back by the constant's phase, in double words: the
// angle is of the order of eps, so the imaginary part left is the
// difference of two nearly equal sums, which one rounding to Real would
// lose.
void turnBack(int eighths, DWord* a, DWord* b)
{
    for (; eighths >= 2; eighths -= 2) {
        const DWord t = *a;  // times -i: a quarter turn is exact
        *a = *b;
        *b = -t;
    }
    if (eighths == 1) {
        // times 1 - i, an eighth with a scale that leaves the angle.
        const DWord t = *a + *b;
        *b = *b - *a;
        *a = t;
    }
}

}  // namespace

ChirpErrors chirpErrors(const Chirp& chirp, int64_t classes, const std::vector<RotationSums>& perClass)
{
    ChirpErrors e;
    e.measured = true;
    e.classes = classes;
    RotationSums total;
    for (const RotationSums& s : perClass) total.merge(s);
    DWord a = total.re.value(), b = total.im.value();
    turnBack(chirp.phaseEighths(), &a, &b);
    const Real re = a.hi + a.lo, im = b.hi + b.lo;
    if (!(re > 0)) return e;
    e.rotation = im / re;
    if (classes == 1) return e;
    // S_r against its share of the total, S / classes (the classes'
    // counts differ by one at most, in a share below 1/count): d_r =
    // (S_r - S/classes) / (S/classes), the difference in double words.
    const Real rc = static_cast<Real>(classes);
    const DWord meanRe = total.re.value() / rc, meanIm = total.im.value() / rc;
    const Real mr = meanRe.hi + meanRe.lo, mi = meanIm.hi + meanIm.lo, m2 = mr * mr + mi * mi;
    e.deviation.resize(static_cast<std::size_t>(classes));
    for (int64_t r = 0; r < classes; ++r) {
        const int64_t count = classCount(chirp.length(), classes, r);
        // The class's own share of the outputs.
        const Real share = static_cast<Real>(count) * rc / static_cast<Real>(chirp.length());
        const DWord dr = perClass[static_cast<std::size_t>(r)].re.value() - meanRe * share;
        const DWord di = perClass[static_cast<std::size_t>(r)].im.value() - meanIm * share;
        const Real xr = (dr.hi + dr.lo) / share, xi = (di.hi + di.lo) / share;
        e.deviation[static_cast<std::size_t>(r)] = {(xr * mr + xi * mi) / m2, (xi * mr - xr * mi) / m2};
    }
    return e;
}

void ChirpErrors::takeOut(int64_t k, Real* z) const
{
    if (deviation.empty()) return;
    const Deviation& d = deviation[static_cast<std::size_t>(k % classes)];
    if (d.re == 0 && d.im == 0) return;
    const double dr = static_cast<double>(d.re), di = static_cast<double>(d.im);
    const double zr = static_cast<double>(z[0]), zi = static_cast<double>(z[1]);
    // Keys apart from those of the pair's separation (4 j + part).
    const uint64_t key = (uint64_t{1} << 62) + 2 * static_cast<uint64_t>(k);
    const Real re = addOnAverage(z[0], -(dr * zr - di * zi), key);
    const Real im = addOnAverage(z[1], -(dr * zi + di * zr), key + 1);
    z[0] = re;
    z[1] = im;
}

ChirpErrors measureChirpErrors(int64_t n, int64_t classes, Complex* z, const std::function<void()>& transform,
                               const Complex* outputs, const std::function<int64_t(int64_t)>& place)
{
    const Chirp chirp(n);
    forEachBlock(n, [&](int64_t, int64_t begin, int64_t end) {
        for (int64_t m = begin; m < end; ++m) chirp.at(m, z[m]);
    });
    transform();
    // Every block of every class, each on one thread.
    std::vector<int64_t> first(static_cast<std::size_t>(classes) + 1, 0);
    for (int64_t r = 0; r < classes; ++r)
        first[static_cast<std::size_t>(r) + 1] = first[static_cast<std::size_t>(r)] + classBlocks(n, classes, r);
    const int64_t blocks = first.back();
    std::vector<RotationSums> partial(static_cast<std::size_t>(blocks));
    const auto element = [&](int64_t k) -> const Complex& { return outputs[place(k)]; };
#pragma omp parallel for schedule(dynamic, 1)
    for (int64_t r = 0; r < classes; ++r)
        for (int64_t b = 0; b < classBlocks(n, classes, r); ++b)
            partial[static_cast<std::size_t>(first[static_cast<std::size_t>(r)] + b)] =
                classBlockSums(chirp, classes, r, b, element);
    std::vector<RotationSums> perClass(static_cast<std::size_t>(classes));
    for (int64_t r = 0; r < classes; ++r)
        for (int64_t b = first[static_cast<std::size_t>(r)]; b < first[static_cast<std::size_t>(r) + 1]; ++b)
            perClass[static_cast<std::size_t>(r)].merge(partial[static_cast<std::size_t>(b)]);
    return chirpErrors(chirp, classes, perClass);
}

void takeOutDeviations(const ChirpErrors& errors, Complex* z, int64_t n, const OutputOrder& order)
{
    if (errors.deviation.empty()) return;
#pragma omp parallel for schedule(static)
    for (int64_t at = 0; at < n; ++at) {
        const int64_t k = order.transposed ? at / order.n2 + order.n1 * (at % order.n2) : at;
        errors.takeOut(k, z[at]);
    }
}
