// The short, split and prime-row transforms against the DFT's definition
// and the identities every DFT satisfies, at lengths that reach each of
// their algorithms and at a few drawn from a fixed seed.
//
// The reference is the plain sum X[k] = sum_j x[j] w^(j k), w = e^{-2 pi i/n},
// with its own roots: j k reduced exactly modulo n to r, taken to the
// nearest of r and r - n, and sin, cos of 2 pi r / n from the build's
// library with pi as a 50-digit literal (each root within about an eps),
// and the sum compensated.  So each reference element is within a few eps
// of ||x||_2 of the exact one, and shares nothing with
// the fast algorithms (index walks, kernels, split twiddles, FFTW).
//
// The bound per element is c eps log2(n) ||x||_2 with c = 4.  A fast
// transform's error in the 2-norm is about eps log2(n) ||X||_2 =
// eps log2(n) sqrt(n) ||x||_2, so its rms per element is eps log2(n)
// ||x||_2; c = 4 leaves room for the largest of n elements and for
// Rader's convolution (a transform pair of n - 1 and the kernel): over the
// cases below the largest error came to c = 0.79 in the quad build and
// 0.63 in the extended one.  A wrong root, index or twiddle moves elements
// by a fair part of ||x||_2, some 1/(eps log2 n) times the bound.
#include "arith/dword.h"
#include "fft/shorttransform.h"
#include "fft/splittransform.h"

#include "fftarrays.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

using fftarrays::Array;
using fftarrays::num;

namespace {

constexpr double boundFactor = 4.0;  // c above

// A transform under test, giving its output in natural order.
struct Subject {
    std::string name;
    int64_t n = 0;
    std::function<void(const Complex*, Complex*)> forward;
};

// The n roots w^r, r < n, independent of the program's own table.
std::vector<Real> referenceRoots(int64_t n)
{
    const Real twoPi = 2 * RL(3.14159265358979323846264338327950288419716939937510);
    std::vector<Real> roots(static_cast<size_t>(2 * n));
    for (int64_t r = 0; r < n; ++r) {
        const int64_t centred = 2 * r > n ? r - n : r;  // |angle| <= pi
        Real s, c;
        prof::rsincos(-twoPi * static_cast<Real>(centred) / static_cast<Real>(n), &s, &c);
        roots[static_cast<size_t>(2 * r)] = c;
        roots[static_cast<size_t>(2 * r + 1)] = s;
    }
    return roots;
}

// Each product rounded once (an error of eps |a b| at most, of random
// sign): the n of an element add up to about eps ||x||_2, well inside the
// bound; the sum itself is compensated so that it adds nothing of its own.
void addProduct(CompensatedSum& sum, Real a, Real b) { sum.add(a * b); }

// X[k] of x by the definition.
void plainElement(const Complex* x, int64_t n, int64_t k, const std::vector<Real>& roots, Real* re, Real* im)
{
    CompensatedSum sr, si;
    for (int64_t j = 0, r = 0; j < n; ++j, r = (r + k) % n) {
        const Real c = roots[static_cast<size_t>(2 * r)], s = roots[static_cast<size_t>(2 * r + 1)];
        addProduct(sr, x[j][0], c);
        addProduct(sr, -x[j][1], s);
        addProduct(si, x[j][0], s);
        addProduct(si, x[j][1], c);
    }
    *re = sr.value().hi;
    *im = si.value().hi;
}

Real twoNorm(const Complex* x, int64_t n)
{
    CompensatedSum sum;
    for (int64_t j = 0; j < n; ++j)
        for (int p = 0; p < 2; ++p) addProduct(sum, x[j][p], x[j][p]);
    return prof::rsqrt(sum.value().hi);
}

Real bound(int64_t n, Real norm)
{
    int64_t bits = 1;
    while ((int64_t{1} << bits) < n) ++bits;
    return static_cast<Real>(boundFactor) * prof::epsilon * static_cast<Real>(bits) * norm;
}

// The first element of y farther than limit from expected (re or im), or
// -1 when there is none.
int64_t firstBeyond(const Complex* y, const Complex* expected, int64_t n, Real limit)
{
    for (int64_t k = 0; k < n; ++k)
        for (int p = 0; p < 2; ++p)
            if (!(prof::rfabs(y[k][p] - expected[k][p]) <= limit)) return k;
    return -1;
}

std::string failure(const Subject& t, const char* what, int64_t k, const Complex* y, const Complex* expected)
{
    if (k < 0) return {};
    return t.name + " n=" + std::to_string(t.n) + ", " + what + ": element " + std::to_string(k) + " is (" +
           std::to_string(num(y[k][0])) + ", " + std::to_string(num(y[k][1])) + "), expected (" +
           std::to_string(num(expected[k][0])) + ", " + std::to_string(num(expected[k][1])) + ")";
}

int threadsToUse() { return std::min(3, omp_get_max_threads()); }

using ShortKind = ShortTransform::Kind;

Subject shortTransform(int64_t n, bool inPlace, ShortKind kind)
{
    std::shared_ptr<ShortTransform> t;
    {
        std::unique_ptr<ShortTransform> made;
        EXPECT_TRUE(ShortTransform::make(n, inPlace, &made).ok()) << n;
        if (!made) return {};
        t = std::move(made);
    }
    EXPECT_EQ(t->kind(), kind) << t->describe();
    auto scratch = std::make_shared<std::vector<Complex>>(static_cast<size_t>(t->scratchElements() + 1));
    std::string name = t->describe() + (inPlace ? " in place" : "");
    return {name, n, [t, scratch, n, inPlace](const Complex* in, Complex* out) {
                if (inPlace) {
                    std::memcpy(out, in, sizeof(Complex) * static_cast<size_t>(n));
                    t->execute(out, out, scratch->data());
                } else {
                    t->execute(in, out, scratch->data());
                }
            }};
}

Subject splitOutOfPlace(int64_t n)
{
    std::shared_ptr<SplitTransform> t;
    {
        std::unique_ptr<SplitTransform> made;
        EXPECT_TRUE(SplitTransform::make(n, threadsToUse(), &made).ok()) << n;
        if (!made) return {};
        t = std::move(made);
    }
    EXPECT_FALSE(t->primeRows()) << n;
    return {"split", n, [t](const Complex* in, Complex* out) { t->execute(in, out); }};
}

// The transform of a length without a split (one short transform, Rader's
// of a prime with its convolution split or zero-padded, rows of a prime),
// its structure starting as `starts` says; in place where it has that form.
Subject whole(int64_t n, const std::string& starts, bool inPlace)
{
    std::shared_ptr<SplitTransform> t;
    {
        std::unique_ptr<SplitTransform> made;
        EXPECT_TRUE(SplitTransform::make(n, threadsToUse(), &made, inPlace).ok()) << n;
        if (!made) return {};
        t = std::move(made);
    }
    EXPECT_EQ(t->describe().rfind(starts, 0), 0u) << t->describe();
    EXPECT_EQ(t->inPlace(), inPlace) << t->describe();
    if (!inPlace) return {t->describe(), n, [t](const Complex* in, Complex* out) { t->execute(in, out); }};
    return {t->describe() + " in place", n, [t, n](const Complex* in, Complex* out) {
                std::memcpy(out, in, sizeof(Complex) * static_cast<size_t>(n));
                t->executeInPlace(out);
            }};
}

// In place, X[k1 + n1 k2] is left at k1 n2 + k2: read back in natural order.
Subject splitInPlace(int64_t n, int64_t primeRowsAbove, bool primeRows)
{
    std::shared_ptr<SplitTransform> t;
    {
        std::unique_ptr<SplitTransform> made;
        EXPECT_TRUE(SplitTransform::make(n, threadsToUse(), &made, true, primeRowsAbove).ok()) << n;
        if (!made) return {};
        t = std::move(made);
    }
    EXPECT_EQ(t->primeRows(), primeRows) << n;
    auto z = std::make_shared<Array>(n);
    return {primeRows ? "prime rows in place" : "split in place", n, [t, z, n](const Complex* in, Complex* out) {
                std::memcpy(z->data, in, sizeof(Complex) * static_cast<size_t>(n));
                t->executeInPlace(z->data);
                const int64_t n1 = t->n1(), n2 = t->n2();
                for (int64_t k1 = 0; k1 < n1; ++k1)
                    for (int64_t k2 = 0; k2 < n2; ++k2)
                        std::memcpy(out[k1 + n1 * k2], z->data[k1 * n2 + k2], sizeof(Complex));
            }};
}

// Lengths and the path each reaches (asserted when the subject is made):
// FFTW's short plans (1, 2, 12, 106 = 2 53, 2380 = 4 5 7 17), Rader's for
// primes above 16 whose L - 1 is 17-smooth (17, 23, 97, 491, 2381) and for
// those FFTW would take by Bluestein's algorithm (107, whose 106 has the
// factor 53 > 17); short splits whose last round is such a prime (214 =
// 2 107, 674 = 2 337, 1523's 1522 = 2 761 inside Rader's); the
// transforms without a split: one short one (1523), Rader's of a prime
// with its convolution split (131221) or zero-padded to a 7-smooth length
// (131101, whose 131100 has the factor 23 > 17; in place), and rows of a
// prime (3 43711, a row to a thread); the
// split with FFTW's plans on both sides (4096 = 64 64), a Rader column
// (4913 = 17 289), Rader on both sides (8347 = 17 491), and a composite
// split (11040 = 96 115); the prime rows (16 4111, 4110 = 2 3 5 137 not
// 17-smooth, taken from 4096 on here) in place.  Then
// two short and two split lengths drawn from a fixed seed.
// Each is made when its turn comes and gone before the next is made: in a
// process that has not started FFTW's threads (a test binary has not), the
// first split's setting of the planner's thread count restarts FFTW's
// planner and leaves the plans made before it dangling.
std::vector<std::function<Subject()>> subjects()
{
    std::vector<std::function<Subject()>> all;
    for (int64_t n : {1, 2, 12, 106, 2380}) all.push_back([n] { return shortTransform(n, false, ShortKind::library); });
    for (int64_t n : {17, 23, 97, 107, 491, 2381})
        all.push_back([n] { return shortTransform(n, false, ShortKind::rader); });
    all.push_back([] { return shortTransform(491, true, ShortKind::rader); });
    for (int64_t n : {214, 674}) all.push_back([n] { return shortTransform(n, false, ShortKind::split); });
    all.push_back([] { return whole(1523, "short(rader(1523: split(1522 = 2 x 761: ", false); });
    all.push_back([] { return whole(131221, "rader(131221: split(131220 = ", false); });
    all.push_back([] { return whole(131101, "rader(131101: padded(", true); });
    all.push_back([] { return whole(3 * 43711, "rows(131133 = 3 x 43711: ", false); });
    for (int64_t n : {4096, 4913, 8347, 11040}) {
        all.push_back([n] { return splitOutOfPlace(n); });
        all.push_back([n] { return splitInPlace(n, SplitTransform::longPrimeRow, false); });
    }
    all.push_back([] { return splitInPlace(16 * 4111, 4096, true); });

    std::mt19937_64 draw(0x5EED2026);
    for (int k = 0; k < 2; ++k) {
        std::unique_ptr<ShortTransform> probe;
        const int64_t n = 3 + static_cast<int64_t>(draw() % 3000);
        EXPECT_TRUE(ShortTransform::make(n, false, &probe).ok()) << n;
        if (!probe) continue;
        all.push_back([n, kind = probe->kind()] { return shortTransform(n, false, kind); });
    }
    for (int k = 0; k < 2;) {
        const int64_t n = SplitTransform::minLength + static_cast<int64_t>(draw() % 16000);
        if (SplitTransform::splitFactor(n) == 0 || SplitTransform::longSideByRader(n)) continue;
        if (k == 0)
            all.push_back([n] { return splitOutOfPlace(n); });
        else
            all.push_back([n] { return splitInPlace(n, SplitTransform::longPrimeRow, false); });
        ++k;
    }
    return all;
}

// The outputs checked against the definition: all of them for short
// transforms, otherwise 0, 1, n - 1 and 13 drawn ones (the plain sum costs
// n per element).
std::vector<int64_t> checkedOutputs(int64_t n, std::mt19937_64& draw)
{
    std::vector<int64_t> ks;
    if (n <= 512) {
        for (int64_t k = 0; k < n; ++k) ks.push_back(k);
        return ks;
    }
    ks = {0, 1, n - 1};
    for (int m = 0; m < 13; ++m) ks.push_back(static_cast<int64_t>(draw() % static_cast<uint64_t>(n)));
    return ks;
}

}  // namespace

// Each transform on random input agrees with the plain DFT; an impulse at
// s transforms to w^(s k) (at 0, to all ones); x shifted cyclically by s
// transforms to w^(s k) X[k]; and T(a x + b y) = a T(x) + b T(y) with a, b
// not powers of two (so no scaling is exact).  The definition catches
// wrong roots, index walks or orders; the impulses single out each input
// position's path through the algorithm; the shift and linearity hold the
// whole transform to its algebra with inputs of no special structure.
TEST(TransformProperties, AgreeWithThePlainDftImpulsesShiftsAndLinearity)
{
    std::mt19937_64 draw(0xC0FFEE2026);
    for (const auto& make : subjects()) {
        const Subject t = make();
        if (!t.forward) continue;  // not made: reported where it failed
        const int64_t n = t.n;
        const std::vector<Real> roots = referenceRoots(n);
        auto root = [&](int64_t r, int p) { return roots[static_cast<size_t>(2 * (r % n) + p)]; };
        Array x(n), y(n), tx(n), ty(n), work(n), got(n), expected(n);
        fftarrays::fillInput(x.data, n, 0x2545F4914F6CDD1Dull + static_cast<uint64_t>(n));
        fftarrays::fillInput(y.data, n, 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(n));
        const Real limit = bound(n, twoNorm(x.data, n));

        // Against the definition.
        t.forward(x.data, tx.data);
        for (const int64_t k : checkedOutputs(n, draw)) {
            Complex reference;
            plainElement(x.data, n, k, roots, &reference[0], &reference[1]);
            const int64_t bad = firstBeyond(&tx.data[k], &reference, 1, limit);
            EXPECT_EQ(bad, -1) << failure(t, "plain DFT", 0, &tx.data[k], &reference) << " at k=" << k;
            if (bad != -1) break;  // one report per transform
        }

        // Impulses at 0 and at s: X[k] = w^(s k); ||delta||_2 = 1.
        const Real impulseLimit = bound(n, 1);
        for (const int64_t s : {int64_t{0}, (2 * n) / 7, n - 1}) {
            std::memset(work.data, 0, sizeof(Complex) * static_cast<size_t>(n));
            work.data[s][0] = 1;
            t.forward(work.data, got.data);
            for (int64_t k = 0; k < n; ++k)
                for (int p = 0; p < 2; ++p) expected.data[k][p] = root(s * k % n, p);
            const int64_t bad = firstBeyond(got.data, expected.data, n, impulseLimit);
            EXPECT_EQ(bad, -1) << failure(t, ("impulse at " + std::to_string(s)).c_str(), bad, got.data, expected.data);
        }

        // A cyclic shift by s: x[(j - s) mod n] at j has w^(s k) X[k].  Both
        // sides carry a transform's error, and the product one more root's.
        const int64_t s = (3 * n) / 5 + 1;
        for (int64_t j = 0; j < n; ++j) std::memcpy(work.data[(j + s) % n], x.data[j], sizeof(Complex));
        t.forward(work.data, got.data);
        for (int64_t k = 0; k < n; ++k) {
            const Real c = root(s * k % n, 0), sn = root(s * k % n, 1);
            expected.data[k][0] = tx.data[k][0] * c - tx.data[k][1] * sn;
            expected.data[k][1] = tx.data[k][0] * sn + tx.data[k][1] * c;
        }
        int64_t bad = firstBeyond(got.data, expected.data, n, 2 * limit);
        EXPECT_EQ(bad, -1) << failure(t, "shift", bad, got.data, expected.data);

        // Linearity with a = 0.7, b = -1.3.
        const Real a = RL(0.7), b = RL(-1.3);
        t.forward(y.data, ty.data);
        for (int64_t j = 0; j < n; ++j)
            for (int p = 0; p < 2; ++p) {
                work.data[j][p] = a * x.data[j][p] + b * y.data[j][p];
                expected.data[j][p] = a * tx.data[j][p] + b * ty.data[j][p];
            }
        t.forward(work.data, got.data);
        const Real linearLimit = bound(n, twoNorm(work.data, n) + twoNorm(x.data, n) + twoNorm(y.data, n));
        bad = firstBeyond(got.data, expected.data, n, linearLimit);
        EXPECT_EQ(bad, -1) << failure(t, "linearity", bad, got.data, expected.data);
    }
}
