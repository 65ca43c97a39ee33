// The values of the sequences' elements: right to a few ulps at each
// argument, and leaning neither way over many.
//
// Expected values: mpmath at 45 digits (loggamma, log, sin and the Hurwitz
// zeta's second derivative in s, zeta(0, a, 2)), at u = p/100003 for the
// 1024 residues p = 1 + (390577 k mod 50001), k = 0 ... 1023:
//     log Gamma(u) - log Gamma(1-u),  -log sin(pi u),
//     S(u) = 2 zeta''(0) - zeta''(0, u) - zeta''(0, 1-u);
// and the logarithm's cases below.  gen_elementvalues.py beside this file
// writes both tables (elementvalues_samples.inc, elementvalues_logcases.inc)
// and, with --check, says whether the committed ones are what it writes.
#include "special/elementvalues.h"
#include "special/logconst.h"
#include "special/s.h"

#include "support/precision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Sample {
    int64_t p;
    const char* logGammaQuotient;
    const char* minusLogSin;
    const char* s;
};

constexpr int64_t q = 100003;
const Sample samples[] = {
#include "elementvalues_samples.inc"
};

Real parse(const char* text) { return prof::parseReal(text, nullptr); }

// The error of x in units of eps max(1, |v|).
double goalError(Real x, Real v)
{
    const Real scale = prof::rfabs(v) > 1 ? prof::rfabs(v) : 1;
    return static_cast<double>((x - v) / (prof::epsilon * scale));
}

constexpr int bits = runBits;

}  // namespace

// Every element within a few ulps of its value (the series of S, like the
// library functions, rounds a few times on the way).
TEST(ElementValues, AreRightToAFewUlps)
{
    const TwiddleTable sines(q);
    for (const Sample& t : samples) {
        EXPECT_LE(std::fabs(goalError(logGammaQuotient(t.p, q), parse(t.logGammaQuotient))), 4) << t.p;
        EXPECT_LE(std::fabs(goalError(minusLogSinPi(sines, t.p), parse(t.minusLogSin))), 4) << t.p;
        EXPECT_LE(std::fabs(goalError(s(bits, 0, t.p, q), parse(t.s))), 6) << t.p;
    }
}

// Over many arguments the errors average out.  A lean -- a relative error
// that most elements share -- does not, and the sums over n characters
// multiply it by n.  (The library's lgammal and logl with its rounded
// ln 2, pi rounded once in every argument, and the table's rounded leading
// coefficients of S each leaned by 0.2 to 0.6 ulp.)  The mean relative
// error over the samples with |v| >= 1/4 (nearer 0 the elements cancel
// and their relative errors say nothing of a lean), in units of eps, has
// a standard deviation of about 0.03 over these 1024 samples when there is
// no lean.
TEST(ElementValues, LeanNeitherWay)
{
    struct Mean {
        double sum = 0;
        int count = 0;
        void add(Real x, Real v)
        {
            if (prof::rfabs(v) < RL(0.25)) return;
            sum += static_cast<double>((x - v) / prof::rfabs(v) / prof::epsilon);
            ++count;
        }
        double value() const { return sum / count; }
    } lg, ls, ss;
    const TwiddleTable sines(q);
    for (const Sample& t : samples) {
        lg.add(logGammaQuotient(t.p, q), parse(t.logGammaQuotient));
        ls.add(minusLogSinPi(sines, t.p), parse(t.minusLogSin));
        ss.add(s(bits, 0, t.p, q), parse(t.s));
    }
    EXPECT_LE(std::fabs(lg.value()), 0.12);
    EXPECT_LE(std::fabs(ls.value()), 0.12);
    EXPECT_LE(std::fabs(ss.value()), 0.12);
}

// pi t as a double word: its head is pi t correctly rounded, for t whose
// product with pi's head rounds the other way from pi t itself, and for t
// near 2^-j / pi, where the head's rounding may carry into the exponent;
// head and tail together are pi t to far below the head's ulp.
TEST(ElementValues, PiTimesIsCorrectlyRounded)
{
    const DWord pi = piDW();
    // Against Dekker's product of t and pi's head plus t times pi's tail
    // (good to some eps^2 of pi t): the binary128 build's integer product
    // is good to 2^-190, the extended build's own Dekker product to eps^2.
    const Real tolerance = prof::select(RL(0x1p-180), RL(0x1p-124));
    std::vector<Real> ts;
    for (int k = 1; k <= 2000; ++k) ts.push_back(static_cast<Real>(k) / 2001);
    for (int j = 2; j <= 40; ++j) {
        const Real t = prof::rscalbn(RL(1.0), -j) / pi.hi;
        ts.insert(ts.end(), {t, t * (1 + prof::epsilon), t * (1 - prof::epsilon / 2)});
    }
    int differ = 0;
    for (const Real t : ts) {
        const DWord x = piTimes(t);
        const DWord exact = twoProd(t, pi.hi) + DWord{t * pi.lo, 0};
        EXPECT_EQ(x.hi, exact.hi + exact.lo) << static_cast<double>(t);
        EXPECT_LE(prof::rfabs((x.hi - exact.hi) + (x.lo - exact.lo)), tolerance * x.hi) << static_cast<double>(t);
        if (x.hi != t * pi.hi + t * pi.lo) ++differ;
    }
    // The naive t pi_hi + t pi_lo rounds away pi's tail for some t.
    EXPECT_GT(differ, 0);
    EXPECT_EQ(piTimes(0).hi, 0);
}

// log x at x = p/q rounded to Real, against mpmath at 400 bits (log of
// the rounded x, its head rounded to Real and the rest): within half an
// ulp and 2^-120 in binary128, within half an ulp and 1/64 ulp in the
// extended build (one rounding at the end, everything before it far
// below).  The arguments cover x = 1, both ends of the table (x near 1
// from below and near 1/2 from above), table cells' edges, and x from 2^-47
// up with full 113-bit significands.
TEST(ElementValues, LogIsRoundedOnce)
{
    const struct {
        int64_t p, q;
        const char *quadHead, *quadRest, *extHead, *extRest;
    } cases[] = {
#include "elementvalues_logcases.inc"
    };
    for (const auto& c : cases) {
        const Real x = static_cast<Real>(c.p) / static_cast<Real>(c.q);
        const Real head = parse(prof::select(c.quadHead, c.extHead));
        const Real rest = parse(prof::select(c.quadRest, c.extRest));
        const Real got = logUnbiased(x);
        if (head == 0) {
            EXPECT_EQ(got, 0) << c.p << "/" << c.q;
            continue;
        }
        int e = 0;
        prof::rfrexp(head, &e);
        const Real ulp = prof::rscalbn(prof::epsilon, e - 1);
        const Real allowed = ulp / 2 + prof::select(RL(0x1p-120), ulp / 64);
        EXPECT_LE(prof::rfabs((got - head) - rest), allowed) << c.p << "/" << c.q;
    }
}
