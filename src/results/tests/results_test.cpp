// The odd and the even result, fed with character sums whose L-values are
// known.  The q = 7 inputs and every expected value come from
// results_reference.gp (PARI/GP at 60 digits, Dirichlet L-functions by
// lfun); the synthetic cases have closed forms, evaluated with mpmath at 40
// digits where they are not exact.
#include "special/logconst.h"
#include "results/results.h"
#include "results/tests/scaninput.h"
#include "type/type.h"

#include "support/scratch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace scaninput;

namespace {

// Relative accuracy of a handful of operations in the build's Real (113 or
// 64 significant bits), with room for the rounding of the inputs.
const double tol = 64 * static_cast<double>(prof::epsilon);

#define EXPECT_REAL(actual, expected)                                                              \
    do {                                                                                           \
        const Real a_ = (actual), e_ = (expected);                                                 \
        const Real scale_ = prof::rfmax(1, prof::rfabs(e_));                                       \
        EXPECT_LE(static_cast<double>(prof::rfabs(a_ - e_) / scale_), tol)                          \
            << #actual << " = " << static_cast<double>(a_) << ", expected " << static_cast<double>(e_); \
    } while (0)

// The six character indexes of a record, in the order kmin, kmax, kminL,
// kmaxL, kminLprime, kmaxLprime.
std::vector<long> indexes(const ResultRecord& r)
{
    return {r.kmin, r.kmax, r.kminL, r.kmaxL, r.kminLprime, r.kmaxLprime};
}

// gamma + log(2 pi), mpmath: euler + log(2*pi) at 50 digits.
const Real R = RL(2.4150927313108783441671715628936377107649542832155);

}  // namespace

// q = 7, g = 3: the odd characters k = 1, 3, 5 (k = 3 the quadratic one,
// whose L(1, chi) = pi / sqrt 7).  k = 1 and k = 5 are conjugate and tie in
// every measure: the smaller index is kept.
TEST(OddResult, GivesTheLValuesOfTheOddCharacters)
{
    const std::vector<Cx> X = {
        c(RL(1.46821647087554240550158197454741874413413954), RL(-1.02707760235609286576499728195157422626660781)),
        c(RL(2.39945704131715796521054881154298904852008786)),
        c(RL(1.46821647087554240550158197454741874413413954), RL(1.02707760235609286576499728195157422626660781))};
    const std::vector<Cx> Y = {
        c(RL(-0.571428571428571428571428571428571428571428571), RL(0.494871659305393512436413240430249247697944358)),
        c(-1),
        c(RL(-0.571428571428571428571428571428571428571428571), RL(-0.494871659305393512436413240430249247697944358))};
    const HalfResult r = odd(X, Y, 7, {1, 2, 3, 6});

    EXPECT_REAL(r.record.res, RL(-7.11484057366501965239991183053320557706458491));
    ASSERT_EQ(r.record.divisorSums.size(), 4u);
    // Whole sums of L'/L(1, chi): res + 3R, and R + X/Y at k = 3.
    EXPECT_REAL(r.record.divisorSums[0], RL(0.13043762026761538010160285814770755523027793964648));
    EXPECT_REAL(r.record.divisorSums[1], 0);  // no odd index is a multiple of 2 or 6
    EXPECT_REAL(r.record.divisorSums[2], RL(0.015635689993720378956622751350648662244866423215492));
    EXPECT_REAL(r.record.divisorSums[3], 0);
    EXPECT_REAL(r.record.min, RL(0.0156356899937203789566227513506486622448664276));
    EXPECT_REAL(r.record.max, RL(0.251084483958898199841792124424737871979230652));
    EXPECT_REAL(r.record.minL, RL(0.897597901025655210989326680937000824056334114));
    EXPECT_REAL(r.record.maxL, RL(1.18741041172372594878462529794936302999233469));
    EXPECT_REAL(r.record.minLprime, RL(0.0185659810930280571715667255804923112546453948));
    EXPECT_REAL(r.record.maxLprime, RL(0.225372905781616819862782886797375070976930673));
    EXPECT_REAL(r.record.logPi, RL(-0.0442913539701921214986355616324200529998271165));
    EXPECT_REAL(r.record.Kummer, RL(0.956675185750841875479507338131737705432668512));
    EXPECT_REAL(r.record.logh1, 0);  // Q(zeta_7) has class number 1

    EXPECT_EQ(indexes(r.record), (std::vector<long>{3, 1, 1, 3, 3, 1}));
}

// q = 7: the even characters k = 2, 4 (conjugate, so one value each).
// Element 0 belongs to chi_0 and must not be read.
TEST(EvenResult, GivesTheLValuesOfTheEvenCharacters)
{
    const std::vector<Cx> X = {
        c(NAN, NAN),
        c(RL(0.699224760903196222196361824360241907629523161), RL(0.191152859937905360460971775091825096198379340)),
        c(RL(0.699224760903196222196361824360241907629523161), RL(-0.191152859937905360460971775091825096198379340))};
    const std::vector<Cx> Y = {
        c(NAN, NAN),
        c(RL(-2.44011939893565153665898542858849417196398166), RL(-0.558481388526547882180234300981028891861342877)),
        c(RL(-2.44011939893565153665898542858849417196398166), RL(0.558481388526547882180234300981028891861342877))};
    const HalfResult r = even(X, Y, 7, {1, 2, 3, 6});

    EXPECT_REAL(r.record.res, RL(-3.45024467307357479622703335444422122609452901));
    ASSERT_EQ(r.record.divisorSums.size(), 4u);
    // res + 2R, for d = 1 and for d = 2, whose real field has every even
    // character; d = 3 and 6 take k = 6 only, which is not below q - 1.
    EXPECT_REAL(r.record.divisorSums[0], RL(1.379940789548181892107309771343054195435379556431));
    EXPECT_REAL(r.record.divisorSums[1], r.record.divisorSums[0]);
    EXPECT_REAL(r.record.divisorSums[2], 0);
    EXPECT_REAL(r.record.divisorSums[3], 0);
    for (Real v : {r.record.min, r.record.max}) EXPECT_REAL(v, RL(0.693743252999179022242316373933464664629249260));
    for (Real v : {r.record.minL, r.record.maxL}) EXPECT_REAL(v, RL(0.547959686797993973084485988763460471773209256));
    for (Real v : {r.record.minLprime, r.record.maxLprime})
        EXPECT_REAL(v, RL(0.380143335631651630047057314548256448587707994));
    EXPECT_REAL(r.record.logPi, RL(-1.20310711795468000644940808320512043166122075));
    EXPECT_EQ(r.record.Kummer, 0);
    EXPECT_EQ(r.record.logh1, 0);
    EXPECT_EQ(indexes(r.record), std::vector<long>(6, 2));
}

// Each divisor sum takes the characters of its subfield: odd index k a
// multiple of d (odd half), even index k = 2j a multiple of lcm(2, d) (even
// half).  Inputs with Re(X/(qY)) = 2^j (odd) and Re(Y/X) = 2^j (even) make
// every sum a binary number plus a multiple of R (mpmath, 50 digits).
TEST(Results, DivisorSumsTakeTheCharactersOfEachSubfield)
{
    const int64_t q = 13;
    std::vector<Cx> X, Y;
    for (int j = 0; j < 6; ++j) {
        X.push_back(c(std::ldexp(1.0, j)));
        Y.push_back(c(RL(1.0) / q));
    }
    // odd k = 1, 3, 5, 7, 9, 11: d = 3 takes k = 3 and 9 (j = 1, 4).
    const HalfResult o = odd(X, Y, q, {1, 2, 3, 4, 6, 12});
    const std::vector<Real> oddSums = {RL(833.49055638786527006500302937736182626458972569929), 0,  // 13*63 + 6R
                                       RL(238.83018546262175668833434312578727542152990856643), 0,  // 13*18 + 2R
                                       0, 0};
    ASSERT_EQ(o.record.divisorSums.size(), oddSums.size());
    for (std::size_t t = 0; t < oddSums.size(); ++t) EXPECT_REAL(o.record.divisorSums[t], oddSums[t]);
    EXPECT_REAL(o.record.res, 13 * 63);

    std::vector<Cx> Xe, Ye;
    for (int j = 0; j < 6; ++j) {
        Xe.push_back(c(1));
        Ye.push_back(c(std::ldexp(1.0, j)));
    }
    // j = 1 .. 5 scanned; d = 2 takes them all (k even); d = 3 and d = 6
    // take k = 6, j = 3.  The terms are R + 2^(j-1).
    const HalfResult e = even(Xe, Ye, q, {1, 2, 3, 6});
    const std::vector<Real> evenSums = {RL(43.075463656554391720835857814468188553824771416077),  // 31 + 5R
                                        RL(43.075463656554391720835857814468188553824771416077),
                                        RL(6.4150927313108783441671715628936377107649542832155),   // 4 + R
                                        RL(6.4150927313108783441671715628936377107649542832155)};
    ASSERT_EQ(e.record.divisorSums.size(), evenSums.size());
    for (std::size_t t = 0; t < evenSums.size(); ++t) EXPECT_REAL(e.record.divisorSums[t], evenSums[t]);
    EXPECT_REAL(e.record.res, 31);
}

// One odd character with X = 2, Y = 1 for q = 3: L'/L - R = 2 and every
// quantity has a closed form.
TEST(OddResult, SingleCharacterClosedForms)
{
    const HalfResult r = odd({c(2)}, {c(1)}, 3, {1, 2});
    EXPECT_REAL(r.record.res, 2);
    ASSERT_EQ(r.record.divisorSums.size(), 2u);
    EXPECT_REAL(r.record.divisorSums[0], R + 2);
    EXPECT_EQ(r.record.divisorSums[1], 0);
    for (Real v : {r.record.max, r.record.min}) EXPECT_REAL(v, R + 2);
    // mpmath: pi/sqrt(3), log(pi) - log(3)/2, pi*(R+2)/sqrt(3)
    const Real piOverRoot3 = RL(1.8137993642342178505940782576421557322840662480927);
    for (Real v : {r.record.maxL, r.record.minL, r.record.Kummer}) EXPECT_REAL(v, piOverRoot3);
    EXPECT_REAL(r.record.logPi, RL(0.59542374151534532844580473289179585932354953400394));
    EXPECT_REAL(r.record.logh1, RL(1.0986122886681096913952452369225257046474905578227));  // log 3
    for (Real v : {r.record.maxLprime, r.record.minLprime})
        EXPECT_REAL(v, RL(8.0080923890867875566329610949834740812928522642101));
    EXPECT_EQ(indexes(r.record), std::vector<long>(6, 1));
    const Real log3 = RL(1.0986122886681096913952452369225257046474905578227);
    EXPECT_REAL(r.kummerRes, log3);  // (1/2) log(q^2 |Y|^2)
    EXPECT_REAL(r.hCorrection, 0);
    // mpmath: log(pi) - 1.5*log(3)
    EXPECT_REAL(r.realCorrection, RL(-0.50318854715276436294944050403072984532394102381881));
    EXPECT_REAL(r.logR, RL(0.59542374151534532844580473289179585932354953400394));
    EXPECT_REAL(r.rawSum, RL(2.0) / 3);
}

// A NaN never becomes an extreme, and among equal extremes the first index
// stays: the character k = 3 has a NaN log Gamma sum but the largest |Y|.
TEST(OddResult, NaNIsNeverAnExtremeAndTiesKeepTheSmallestIndex)
{
    const HalfResult r = odd({c(2), c(NAN), c(2)}, {c(1), c(2), c(1)}, 7, {1, 2, 3, 6});
    EXPECT_EQ(indexes(r.record), (std::vector<long>{1, 1, 1, 3, 1, 1}));
    EXPECT_REAL(r.record.min, r.record.max);
}

// q = 5: one even character (j = 1) with X = 1, Y = 2, so L'/L - R = 1.
TEST(EvenResult, SingleCharacterClosedForms)
{
    const HalfResult r = even({c(99, 99), c(1)}, {c(-99), c(2)}, 5, {1, 2, 4});
    EXPECT_EQ(r.record.res, 1);
    // d = 1 and d = 2 take the character, d = 4 (j a multiple of 2) none.
    ASSERT_EQ(r.record.divisorSums.size(), 3u);
    EXPECT_REAL(r.record.divisorSums[0], R + 1);
    EXPECT_REAL(r.record.divisorSums[1], R + 1);
    EXPECT_EQ(r.record.divisorSums[2], 0);
    for (Real v : {r.record.max, r.record.min}) EXPECT_REAL(v, R + 1);
    // mpmath: 2/sqrt(5), 2*(R+1)/sqrt(5), log(2) - log(5)/2
    for (Real v : {r.record.maxL, r.record.minL}) EXPECT_REAL(v, RL(0.89442719099991587856366946749251049417624734384461));
    for (Real v : {r.record.maxLprime, r.record.minLprime})
        EXPECT_REAL(v, RL(3.0545517986706193826104146630015141949191379196784));
    EXPECT_REAL(r.record.logPi, RL(-0.111571775657104877883147545154917251687300542774));
}

// q = 3 has no even character besides chi_0: the sums are 0, the indexes 0
// and the minima stay at the root of the sentinel, the largest extended
// value in both builds.
// The even half of q = 3 has no character chi != chi_0: no extreme at all
// (the scan's sentinels are no values), sums of nothing.
TEST(EvenResult, NoCharacterHasNoExtremes)
{
    const HalfResult r = even({c(5, 5)}, {c(5, 5)}, 3, {1, 2});
    EXPECT_TRUE(r.record.noCharacters);
    EXPECT_EQ(r.record.res, 0);
    EXPECT_EQ(r.record.divisorSums, (std::vector<Real>{0, 0}));
    EXPECT_EQ(r.record.logPi, 0);
    for (Real x : {r.record.min, r.record.max, r.record.minL, r.record.maxL, r.record.minLprime,
                   r.record.maxLprime})
        EXPECT_EQ(x, 0);
    EXPECT_EQ(indexes(r.record), std::vector<long>(6, 0));
    EXPECT_FALSE(even({c(5, 5), c(2, 1)}, {c(5, 5), c(1, 1)}, 5, {1, 2, 4}).record.noCharacters);
}

// The texts of both blocks in their order, and each build's result line.
// log(2 pi) and log(2) are the values of Real nearest the exact
// logarithms: the significands below are mpmath's 60-digit logarithms
// rounded to 113 and to 64 bits (round half to even).
TEST(Results, SharedLogarithmsAreTheNearestReals)
{
    struct Nearest {
        Real logTwoPi, logTwo;
    };
    const Nearest quad{RL(0x1d67f1c864beb4a69297920028832p-112), RL(0x162e42fefa39ef35793c7673007e6p-113)};
    const Nearest ext{RL(0xeb3f8e4325f5a535p-63), RL(0xb17217f7d1cf79acp-64)};
    const Nearest& nearest = prof::select(quad, ext);
    EXPECT_TRUE(logTwoPi() == nearest.logTwoPi);
    EXPECT_TRUE(logTwo() == nearest.logTwo);
}

// log q as a double word, against mpmath at 400 bits: the head is the Real
// nearest to log q and the tail the Real nearest to what is left, so the
// pair is good to about 2^-(2p) relative (p = 113 or 64).  A tail off by
// more than a few units of its last place would let n log q, with n up to
// 1.5e9, lose digits in log r.
TEST(Results, LogOfIntegerIsADoubleWord)
{
    struct Case {
        int64_t q;
        Real hi, lo;
    };
    const std::vector<Case> quad{
              {3, RL(0x1.193ea7aad030a976a4198d55053bp+0), RL(0x1.f2d6f8510b66df8237c0f65fbba9p-114)},
              {10007, RL(0x1.26c0d7397fe90038dd9f8124e643p+3), -RL(0x1.7ac06470bd7ceeb144f7fc04b5c8p-111)},
              {1000003, RL(0x1.ba18afe39c37f42d0a02485e5c45p+3), RL(0x1.b3c71304ebe068c8fcc37bffc1f7p-112)},
              {116827429, RL(0x1.29382656d6481f4c346871302113p+4), -RL(0x1.5185607919d37d67e11a05b3a1c0p-110)},
              {3037000499, RL(0x1.5d589f2fcefa954ca6fbfd7bbb5cp+4), RL(0x1.528fa0e021e3eb9999deb8347b54p-110)}};
    const std::vector<Case> ext{
              {3, RL(0x1.193ea7aad030a976p+0), RL(0x1.48331aaa0a76f96cp-65)},
              {10007, RL(0x1.26c0d7397fe90038p+3), RL(0x1.bb3f0249cc8542a0p-62)},
              {1000003, RL(0x1.ba18afe39c37f42ep+3), -RL(0x1.ebfb6f434775930ep-62)},
              {116827429, RL(0x1.29382656d6481f4cp+4), RL(0x1.a343898108955cf6p-63)},
              {3037000499, RL(0x1.5d589f2fcefa954cp+4), RL(0x1.4df7faf776b8a948p-61)}};
    for (const Case& c : prof::select(quad, ext)) {
        const DWord got = logOfInteger(c.q);
        EXPECT_TRUE(got.hi == c.hi) << "q = " << c.q;
        // within 8 units of the tail's last place
        EXPECT_LE(static_cast<double>(prof::rfabs(got.lo - c.lo) / (prof::rfabs(c.hi) * prof::epsilon * prof::epsilon)), 8)
            << "q = " << c.q;
    }
}
