// The accuracy measures: a sequence file against its inverse-transformed
// copy.  The fixtures are tiny arrays whose norms are known in closed form.
#include "results/norms.h"

#include "support/scratch.h"
#include "support/status.h"
#include "support/threads.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <omp.h>

#include <string>
#include <vector>

namespace {

// One element as it lies in an array file: re then im, like Complex.
struct Element {
    Real re, im;
};
static_assert(sizeof(Element) == sizeof(Complex));
using Array = std::vector<Element>;

const char* const base = "nt";

// A run under the base name whose arrays hold n elements (q = 2n + 1).
RunConfig runOf(int64_t n) { return RunConfig(2 * n + 1, 0, 0, base, ""); }
const char* const suffixA = ARRAY_SUFFIX("-S");
const char* const suffixB = ARRAY_SUFFIX("-fftS_INV");

Element c(Real re, Real im) { return Element{re, im}; }

void writeArray(const char* suffix, const Array& a)
{
    writeFile(std::string(base) + suffix,
              std::string(reinterpret_cast<const char*>(a.data()), a.size() * sizeof(Element)));
}

// A record whose fifteen members all hold v, to see which ones a call sets.
Norms filled(Real v)
{
    return Norms{v, v, v, v, v, v, v, v, v, v, v, v, v, v, v};
}

// The fifteen members in declaration order.
std::vector<Real> members(const Norms& m)
{
    return {m.NDIFF_2, m.NBASE_2, m.NBASE_2_even, m.NBASE_2_odd, m.NDIFF_1,
            m.NBASE_1, m.NBASE_1_even, m.NBASE_1_odd, m.NDIFF_0, m.NBASE_0,
            m.NBASE_0_even, m.NBASE_0_odd, m.invprec2, m.invprec1, m.invprec0};
}

// Every comparison here is exact or one correctly rounded operation away
// from the closed form; the tolerance is a few units of the build's last
// place (binary128: 2^-112 ~ 1.9e-34, x87: 2^-63 ~ 1.1e-19).
const Real tol = 16 * prof::epsilon;

void expectNear(Real got, Real want, const char* what)
{
    const Real scale = want < 0 ? -want : (want > 1 ? want : 1);
    const Real err = (got - want) / scale;
    EXPECT_TRUE(err < tol && err > -tol) << what << ": got " << static_cast<long double>(got)
                                         << ", want " << static_cast<long double>(want);
}

const Real tau = static_cast<Real>(1e-6);  // binary64 1e-6, widened exactly

}  // namespace

TEST(Norms, ComputedFromTheTwoFiles)
{
    // Unset marks the split members that must keep the record's old value.
    const Real unset = RL(7.0);
    const struct {
        const char* what;
        Array a, b;
        int split;
        // NDIFF_2, NBASE_2, NBASE_2_even, NBASE_2_odd, NDIFF_1, NBASE_1,
        // NBASE_1_even, NBASE_1_odd, NDIFF_0, NBASE_0, NBASE_0_even,
        // NBASE_0_odd, invprec2, invprec1, invprec0
        std::vector<Real> want;
    } cases[] = {
        {"n = 2, one unit off", {c(3, 4), c(0, 0)}, {c(3, 4), c(0, 1)}, 0,
         {1, 5, unset, unset, 1, 5, unset, unset, 1, 5, unset, unset, RL(0.2), RL(0.2), RL(0.2)}},
        {"n = 2 with split", {c(3, 4), c(0, 0)}, {c(3, 4), c(0, 1)}, 1,
         {1, 5, 5, 0, 1, 5, 5, 0, 1, 5, 5, 0, RL(0.2), RL(0.2), RL(0.2)}},
        // Moduli 5, 13, 10, 15 at positions 0..3: squares 25+169+100+225 =
        // 519, even 125, odd 394.  B = A: no difference at all.
        {"identical", {c(3, -4), c(-5, 12), c(6, 8), c(0, -15)}, {c(3, -4), c(-5, 12), c(6, 8), c(0, -15)},
         1,
         {0, prof::rsqrt(RL(519.0)), prof::rsqrt(RL(125.0)), prof::rsqrt(RL(394.0)), 0, 43, 15, 28, 0, 15,
          10, 15, 0, 0, 0}},
        // A - B = (3,4), (-5,12), (0,0): |d| = 5, 13, 0.  Real and
        // imaginary parts both matter in d and in s.
        // |A| = sqrt 5, 12, 2.
        {"differences in both parts", {c(1, 2), c(0, 12), c(2, 0)}, {c(-2, -2), c(5, 0), c(2, 0)}, 0,
         {prof::rsqrt(RL(194.0)), prof::rsqrt(RL(153.0)), unset, unset, 18, prof::rsqrt(RL(5.0)) + 14, unset,
          unset, 13, 12, unset, unset, prof::rsqrt(RL(194.0)) / prof::rsqrt(RL(153.0)),
          18 / (prof::rsqrt(RL(5.0)) + 14), RL(13.0) / 12}},
        // A zero: every ratio 0 whatever B holds.
        {"all-zero sequence", {c(0, 0), c(0, 0), c(0, 0)}, {c(1, 0), c(0, -2), c(2, 0)}, 1,
         {3, 0, 0, 0, 5, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0}},
        // Denominators exactly at the threshold give 0 (the test is strict).
        {"norms at the threshold", {c(tau, 0)}, {c(0, 0)}, 0,
         {tau, tau, unset, unset, tau, tau, unset, unset, tau, tau, unset, unset, 0, 0, 0}},
        // The threshold is the binary64 1e-6, which lies below 1e-6 in
        // either build: a sequence of exactly 1e-6 is above it.
        {"norms just above the threshold", {c(RL(1e-6), 0)}, {c(0, 0)}, 0,
         {RL(1e-6), RL(1e-6), unset, unset, RL(1e-6), RL(1e-6), unset, unset, RL(1e-6), RL(1e-6), unset,
          unset, 1, 1, 1}},
    };
    for (const auto& t : cases) {
        ScratchDir dir;
        writeArray(suffixA, t.a);
        writeArray(suffixB, t.b);
        Norms m = filled(unset);
        EXPECT_TRUE(said(computenormskahan(runOf(static_cast<int64_t>(t.a.size())), suffixA, suffixB, &m, t.split)))
            << t.what;
        const std::vector<Real> got = members(m);
        for (size_t k = 0; k < got.size(); ++k)
            expectNear(got[k], t.want[k], (std::string(t.what) + ", member " + std::to_string(k)).c_str());
    }
}

// A sequence of several blocks: the threads gather one block each and the
// blocks are merged in order, so one thread and four give the same bits,
// and the merge keeps the compensation of every block.  1 then n-1 terms
// of 2^-65 (below half an ulp of 1 in x87 extended): the exact 1-norm is
// 1 + (n-1) 2^-65, the even positions hold 1 + (n/2 - 1) 2^-65 with n even.
TEST(Norms, BlocksGiveTheSameBitsForEveryThreadCount)
{
    const int64_t n = 3 * 65536 + 8;
    const Real tiny = 1 / (static_cast<Real>(1ULL << 63) * 4);  // 2^-65
    Array a(static_cast<size_t>(n), c(0, tiny)), b(static_cast<size_t>(n), c(0, 0));
    a[0] = c(1, 0);
    ScratchDir dir;
    writeArray(suffixA, a);
    writeArray(suffixB, b);
    std::vector<Real> byCount[2];
    const int counts[2] = {1, 4};
    for (int k = 0; k < 2; ++k) {
        const ThreadCount count(counts[k]);
        Norms m{};
        ASSERT_TRUE(said(computenormskahan(runOf(n), suffixA, suffixB, &m, 1)));
        byCount[k] = members(m);
    }
    for (size_t k = 0; k < byCount[0].size(); ++k)
        EXPECT_TRUE(byCount[0][k] == byCount[1][k]) << "member " << k;
    const std::vector<Real>& m = byCount[0];
    const Real bound = tiny * 8;  // 2^-62
    auto near = [&](Real got, Real want) { return got - want <= bound && want - got <= bound; };
    EXPECT_TRUE(near(m[5], 1 + tiny * static_cast<Real>(n - 1)));      // NBASE_1
    EXPECT_TRUE(near(m[4], 1 + tiny * static_cast<Real>(n - 1)));      // NDIFF_1
    EXPECT_TRUE(near(m[6], 1 + tiny * static_cast<Real>(n / 2 - 1)));  // NBASE_1_even
    EXPECT_TRUE(near(m[7], tiny * static_cast<Real>(n / 2)));          // NBASE_1_odd
    EXPECT_TRUE(m[9] == 1 && m[8] == 1);                               // NBASE_0, NDIFF_0
}

TEST(Norms, SumsKeepEveryTinyTerm)
{
    // 1 followed by 64 terms of 2^-65, each below half an ulp of 1 in x87
    // extended (2^-64): a plain running sum stays at 1 there, 2^-59 short.
    // A compensated sum ends within an ulp or two (2^-63) of the exact
    // 1 + 2^-59; binary128 holds every partial sum exactly.
    const Real tiny = 1 / (static_cast<Real>(1ULL << 63) * 4);  // 2^-65
    Array a{c(1, 0)}, b;
    for (int k = 0; k < 64; ++k) a.push_back(c(0, tiny));
    b.assign(a.size(), c(0, 0));
    ScratchDir dir;
    writeArray(suffixA, a);
    writeArray(suffixB, b);
    Norms m{};
    ASSERT_TRUE(said(computenormskahan(runOf(static_cast<int64_t>(a.size())), suffixA, suffixB, &m, 1)));
    const Real bound = tiny * 8;  // 2^-62
    auto near = [&](Real got, Real want) { return got - want <= bound && want - got <= bound; };
    EXPECT_TRUE(near(m.NBASE_1, 1 + tiny * 64));
    EXPECT_TRUE(near(m.NDIFF_1, 1 + tiny * 64));
    // Positions 1..64 alternate: 32 tiny terms odd, 32 even after the 1.
    EXPECT_TRUE(near(m.NBASE_1_even, 1 + tiny * 32));
    EXPECT_TRUE(m.NBASE_1_odd == tiny * 32);
}

TEST(Norms, MissingFileGivesZeroMeasureAndMessage)
{
    const Array a{c(3, 4), c(0, 0)};
    for (const char* missing : {suffixA, suffixB}) {
        ScratchDir dir;
        writeArray(missing == suffixA ? suffixB : suffixA, a);
        Norms m = filled(RL(7.0));
        CaptureOutput cap;
        cap.start();
        const bool measured = said(computenormskahan(runOf(2), suffixA, suffixB, &m, 1));
        cap.stop();
        EXPECT_FALSE(measured);
        for (Real v : members(m)) EXPECT_TRUE(v == 0) << missing;
        EXPECT_NE(cap.err().find(std::string("norm2diff(): unable to map file nt") + missing + "\n"),
                  std::string::npos)
            << cap.err();
    }
}

TEST(Norms, EmptySequenceNeedsNoFile)
{
    ScratchDir dir;
    Norms m = filled(RL(7.0));
    EXPECT_TRUE(said(computenormskahan(runOf(0), suffixA, suffixB, &m, 1)));
    for (Real v : members(m)) EXPECT_TRUE(v == 0);
}
