// The final report from synthetic records: the constants of every
// intermediate field, the two files, the numbered lines, the report of a
// half read back from its record file alone, and the a-priori norms.
// Expected values are closed forms evaluated with mpmath at 50 digits
// (R = euler + log(2*pi)); the norms are mpmath's evaluations of the sums
// they stand for, as noted at each.
#include "output/report.h"
#include "output/texts.h"
#include "type/type.h"

#include "support/precision.h"
#include "support/scratch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// The report prints 30 decimals of values made by a few operations.
const Real tol = 32 * prof::epsilon + RL(1e-30);

bool near(Real actual, Real expected)
{
    return prof::rfabs(actual - expected) <= tol * prof::rfmax(1, prof::rfabs(expected));
}

#define EXPECT_SHOWN(out, label, expected)                                                        \
    do {                                                                                          \
        const std::size_t at_ = (out).find(label);                                                \
        ASSERT_NE(at_, std::string::npos) << "no " << (label);                                    \
        const Real v_ = prof::parseReal((out).c_str() + at_ + std::string(label).size(), nullptr); \
        EXPECT_TRUE(near(v_, (expected))) << (label) << " shows " << static_cast<double>(v_);     \
    } while (0)

const Real gamma_ = RL(0.577215664901532860606512090082402431042159336);

struct Report {
    Status status;
    std::string out, err;
};

Report report(int64_t q, const std::vector<int64_t>& divisors, const ResultRecord& O, const ResultRecord& V)
{
    CaptureOutput cap;
    cap.start();
    Status status = printResults(computeReport(q, (q - 1) / 2, divisors.size(), divisors.data(), O, V));
    cap.stop();
    return {std::move(status), cap.out(), cap.err()};
}

// Works in a subdirectory of the scratch directory, so that the shared
// file "../negativeEK.txt" lands in the scratch directory too.
class Nested {
public:
    Nested() : dir_(std::filesystem::current_path() / "prime")
    {
        std::filesystem::create_directory(dir_);
        std::filesystem::current_path(dir_);
    }
    ~Nested() { std::filesystem::current_path(dir_.parent_path()); }

private:
    std::filesystem::path dir_;
};

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

// q = 13 with every divisor: distinct member values, so that each line
// shows which member it took; divisor sums of 9 and 7 sit where no
// constant may read them.  The divisor sums are whole sums of L'/L(1, chi)
// over a half's characters of each field; res is the half's sum of
// L'/L(1, chi) - R, which only a record without divisor sums is read for.
ResultRecord oddRecord()
{
    ResultRecord o;
    o.res = RL(-1.5);
    o.max = 4;
    o.min = RL(0.5);
    o.Kummer = RL(1.25);
    o.logh1 = RL(0.375);
    o.logPi = RL(0.5);
    o.divisorSums = {RL(1.5), 9, RL(0.75), 9, 9, 9};
    o.maxL = RL(2.5);
    o.minL = RL(0.625);
    o.maxLprime = RL(3.5);
    o.minLprime = RL(0.0625);
    return o;
}

ResultRecord evenRecord()
{
    ResultRecord v;
    v.res = RL(2.25);
    v.max = 3;
    v.min = RL(0.75);
    v.logPi = RL(-0.25);
    v.divisorSums = {RL(2.25), RL(0.5), RL(-0.125), RL(0.375), RL(1.5), 7};
    v.maxL = RL(2.75);
    v.minL = RL(0.125);
    v.maxLprime = RL(1.5);
    v.minLprime = RL(0.25);
    return v;
}

const std::vector<int64_t> divisors13 = {1, 2, 3, 4, 6, 12};

// EK and EK+ of each divisor of 12 for the records above (mpmath):
// odd d: gamma + Do + De; EK+(d) = gamma + De; an even d: its EK+; gamma
// for d = q - 1.
const Real EK1 = RL(4.32721566490153286060651209008240243104215934);       // g + 1.5 + 2.25
const Real EKplus1 = RL(2.82721566490153286060651209008240243104215934);   // g + 2.25
const Real EKplus2 = RL(1.07721566490153286060651209008240243104215934);   // g + 0.5
const Real EK3 = RL(1.20221566490153286060651209008240243104215934);       // g + 0.75 - 0.125
const Real EKplus3 = RL(0.452215664901532860606512090082402431042159336);  // g - 0.125
const Real EKplus4 = RL(0.952215664901532860606512090082402431042159336);  // g + 0.375
const Real EKplus6 = RL(2.07721566490153286060651209008240243104215934);   // g + 1.5
// From res alone (R = euler + log(2 pi)): EK = (q - 2) R + g + res_o + res_e,
// EK+ = ((q-1)/2 - 1) R + g + res_e, EK - EK+ = (q-1)/2 R + res_o.
const Real EK1res = RL(27.8932357093211946464453992819124172494566565);     // 11R + g + 0.75
const Real EKplus1res = RL(14.9026793214559245814423699045505909848669308); // 5R + g + 2.25

}  // namespace

TEST(PrintResults, ConstantsOfEveryIntermediateField)
{
    ScratchDir dir;
    const Report r = report(13, divisors13, oddRecord(), evenRecord());
    EXPECT_TRUE(r.status.ok()) << r.status.message();
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("*** RESULTS:\n\n--------------\ngamma_Kr constants for every intermediate field\n----\ngammaK_1(13) = ", 0), 0u);

    // degree (q-1)/d; the field of gammaKplus_d: (q-1)/(2d) for odd d, (q-1)/d for even d
    const struct {
        int64_t d, degree, plusDegree;
        Real ek, ekPlus;
    } fields[] = {
        {1, 12, 6, EK1, EKplus1},       {2, 6, 6, EKplus2, EKplus2}, {3, 4, 2, EK3, EKplus3},
        {4, 3, 3, EKplus4, EKplus4},    {6, 2, 2, EKplus6, EKplus6}, {12, 1, 1, gamma_, gamma_},
    };
    const ReportValues v = computeReport(13, 6, divisors13.size(), divisors13.data(), oddRecord(), evenRecord());
    ASSERT_TRUE(v.whole);
    ASSERT_EQ(v.fields.size(), std::size(fields));
    std::size_t at = 0;
    for (std::size_t i = 0; i < v.fields.size(); ++i) {
        const FieldConstant& f = v.fields[i];
        EXPECT_EQ(f.d, fields[i].d);
        EXPECT_EQ(f.degree, fields[i].degree) << "d = " << f.d;
        EXPECT_EQ(f.plusDegree, fields[i].plusDegree) << "d = " << f.d;
        EXPECT_TRUE(near(f.ek, fields[i].ek)) << "d = " << f.d;
        EXPECT_TRUE(near(f.ekPlus, fields[i].ekPlus)) << "d = " << f.d;
        EXPECT_TRUE(near(f.difference, fields[i].ek - fields[i].ekPlus)) << "d = " << f.d;
        // printed in divisor order, each pair after its own "----"
        const std::string d = std::to_string(f.d);
        const std::string shown = "----\ngammaK_" + d + "(13) = " + formatText(texts.report, f.ek) +
                                  "\ngammaKplus_" + d + "(13) = ";
        const std::size_t found = r.out.find(shown, at);
        ASSERT_NE(found, std::string::npos) << shown;
        at = found + shown.size();
    }

    // One line per divisor: q; d; EK; EK+; EK - EK+.
    const std::vector<std::string> csv = lines(readFile("gammaKrResults-13.csv"));
    ASSERT_EQ(csv.size(), std::size(fields));
    const std::regex cell(R"(^13;(\d+);([^;]+);([^;]+);([^;]+)$)");
    for (std::size_t i = 0; i < csv.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(csv[i], m, cell)) << csv[i];
        EXPECT_EQ(std::stol(m[1]), fields[i].d);
        const std::string a = m[2], b = m[3], c = m[4];
        EXPECT_TRUE(near(prof::parseReal(a.c_str(), nullptr), fields[i].ek)) << csv[i];
        EXPECT_TRUE(near(prof::parseReal(b.c_str(), nullptr), fields[i].ekPlus)) << csv[i];
        EXPECT_TRUE(near(prof::parseReal(c.c_str(), nullptr), fields[i].ek - fields[i].ekPlus)) << csv[i];
    }
    // Replaced whole: a second report leaves one set of rows, and no
    // temporary file.
    const std::string first = readFile("gammaKrResults-13.csv");
    report(13, divisors13, oddRecord(), evenRecord());
    EXPECT_EQ(readFile("gammaKrResults-13.csv"), first);
    for (const auto& e : std::filesystem::directory_iterator("."))
        EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

TEST(PrintResults, HeadlineReport)
{
    ScratchDir dir;
    const Report r = report(13, divisors13, oddRecord(), evenRecord());
    const Real Cm1 = RL(1.28402541668774148407342056806243645833628087);  // exp(1/4)
    const struct {
        std::string label;
        Real value;
    } expected[] = {
        {"[1] EK(13) = ", EK1},
        {"[2] EKplus(13) = ", EKplus1},
        {"[3] EK(13)diff = ", RL(1.5)},  // the odd whole sum
        {"[4] min_even(13) = ", RL(0.75)},
        {"[5] min_odd(13) = ", RL(0.5)},
        {"[6] min_{chi neq chi_0}|L'/L(1,chi)|(13) = ", RL(0.5)},
        {"[7] max_even(13) = ", 3},
        {"[8] max_odd(13) = ", 4},
        {"[9] max_{chi neq chi_0}|L'/L(1,chi)|(13) = ", 4},
        {"[10] Kummer_ratio(13) = ", RL(1.25)},
        {"[11] log(Kummer) = log r(13) = ", RL(0.5)},
        {"[12] logh_1(13) = ", RL(0.375)},
        {std::string("[13] Pi(13") + texts.residueAfterQ, RL(0.77880078307140486824517026697832064729677229)},
        {texts.residueInverseLabel, Cm1},
        {"[15] c_{0} = c_{-1} * EK = ", RL(5.55625489722291305366308025445111824796565449)},
        {"[16] minL_even(13) = ", RL(0.125)},
        {"[17] minL_odd(13) = ", RL(0.625)},
        {"[18] minL_{chi neq chi_0}|L(1,chi)|(13) = ", RL(0.125)},
        {"[19] maxL_even(13) = ", RL(2.75)},
        {"[20] maxL_odd(13) = ", RL(2.5)},
        {"[21] maxL_{chi neq chi_0}|L(1,chi)|(13) = ", RL(2.75)},
        {"[22] minLprime_even(13) = ", RL(0.25)},
        {"[23] minLprime_odd(13) = ", RL(0.0625)},
        {"[24] minLprime_{chi neq chi_0}|Lprime(1,chi)|(13) = ", RL(0.0625)},
        {"[25] maxLprime_even(13) = ", RL(1.5)},
        {"[26] maxLprime_odd(13) = ", RL(3.5)},
        {"[27] maxLprime_{chi neq chi_0}|L'(1,chi)|(13) = ", RL(3.5)},
    };
    // From "Other quantities" on: a separator, then groups of three lines
    // each closed by a separator.
    const std::size_t other = r.out.find("--------------\nOther quantities\n");
    ASSERT_NE(other, std::string::npos);
    const std::vector<std::string> tail = lines(r.out.substr(other));
    ASSERT_EQ(tail.size(), 2 + 27 + 9 + 1);
    EXPECT_EQ(tail[2], "--------------");
    std::size_t at = 3;
    const ReportValues values = computeReport(13, 6, divisors13.size(), divisors13.data(), oddRecord(), evenRecord());
    for (std::size_t i = 0; i < std::size(expected); ++i, ++at) {
        ASSERT_EQ(tail[at].rfind(expected[i].label, 0), 0u) << tail[at];
        EXPECT_TRUE(near(values.lines[i].value, expected[i].value)) << expected[i].label;
        EXPECT_EQ(tail[at].substr(expected[i].label.size()), formatText(texts.report, values.lines[i].value))
            << tail[at];
        if (i % 3 == 2) {
            EXPECT_EQ(tail[++at], "--------------") << "after " << expected[i].label;
        }
    }
    // The number text of each build: no forced sign, 30 decimals, padded
    // to 46 columns in the quad build; "%32.30Lf" in the extended build.
    EXPECT_THAT(r.out, HasSubstr(prof::select("[7] max_even(13) = 3.000000000000000000000000000000              \n",
                                              "[7] max_even(13) = 3.000000000000000000000000000000\n")));
}

// The extreme over all characters is the half that fmin or fmax chose,
// with that half's index: a NaN half gives way to the other, a tie goes to
// the even half.
TEST(PrintResults, ExtremeOverBothHalvesNamesItsHalf)
{
    const Real nan = static_cast<Real>(NAN);
    const struct {
        Real odd, even;
        bool fromEven;
    } cases[] = {{1, 2, false}, {3, 2, true}, {2, 2, true}, {nan, 2, true}, {1, nan, false}};
    for (const auto& c : cases) {
        ResultRecord O = oddRecord(), V = evenRecord();
        O.min = c.odd, O.kmin = 3;
        V.min = c.even, V.kmin = 4;
        const Extreme least =
            computeReport(13, 6, divisors13.size(), divisors13.data(), O, V).extremes[0].min;
        EXPECT_EQ(least.allFromEven, c.fromEven) << static_cast<double>(c.odd) << " " << static_cast<double>(c.even);
        EXPECT_EQ(least.all.k, c.fromEven ? 4 : 3);
        EXPECT_TRUE(least.all.value == (c.fromEven ? c.even : c.odd));
    }
}

// A half read back from its record file has no divisor sums, log h1 or log
// Pi: EK, EK+ and their difference come from res alone, the lines that need
// the rest are left out, and nothing reaches the per-prime file.
TEST(PrintResults, HalfWithoutItsExtrasGivesWhatResAlone)
{
    ScratchDir dir;
    ResultRecord O = oddRecord();
    O.divisorSums.clear();
    O.logh1 = O.logPi = 0;
    const Report r = report(13, divisors13, O, evenRecord());
    EXPECT_TRUE(r.status.ok()) << r.status.message();
    EXPECT_FALSE(fileExists("gammaKrResults-13.csv"));
    EXPECT_THAT(r.out, Not(HasSubstr("gammaK_")));
    EXPECT_THAT(r.out, Not(HasSubstr("gamma_Kr constants")));
    const std::vector<std::string> out = lines(r.out);
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(out[2].rfind("The odd record came from the record file", 0), 0u) << out[2];
    EXPECT_SHOWN(r.out, "[1] EK(13) = ", EK1res);
    EXPECT_SHOWN(r.out, "[2] EKplus(13) = ", EKplus1res);
    EXPECT_SHOWN(r.out, "[3] EK(13)diff = ", RL(12.9905563878652700650030293773618262645897257));  // 6R - 1.5
    EXPECT_SHOWN(r.out, "[10] Kummer_ratio(13) = ", RL(1.25));
    for (const char* gone : {"\n[11] ", "\n[12] ", "\n[13] ", "\n[14] ", "\n[15] "})
        EXPECT_THAT(r.out, Not(HasSubstr(gone)));
    // Line 10 closes its group alone; the group of 13 to 15 is gone with
    // its separator.
    EXPECT_THAT(r.out, HasSubstr("\n--------------\n[16] minL_even(13) = "));
    EXPECT_THAT(r.out, Not(HasSubstr("--------------\n--------------")));

    const Report both = report(13, divisors13, O, ResultRecord{});
    EXPECT_THAT(both.out, HasSubstr("\nThe odd and even records came from the record file"));
}

// q = 3 and the divisor list (1, 2): the even half has no character, so
// its minima are the root of the sentinel (about 1.09e+2466).  The quad
// build leaves such a number out, with its line end; the extended build
// prints it whole.  "../negativeEK.txt" takes the negative constant.
TEST(PrintResults, SentinelsAndNegativeConstantOfQ3)
{
    ScratchDir dir;
    Nested inside;
    ResultRecord O;
    O.res = -10;
    O.divisorSums = {-10, 0};
    O.min = O.minL = O.minLprime = 1;
    ResultRecord V;
    V.divisorSums = {0, 0};
    V.min = RL(1.0907481356194159294334194572769557531397696e+2466);  // the root of the largest extended value
    V.minL = 2 * V.min / prof::rsqrt(3);
    V.minLprime = V.min / prof::rsqrt(3);
    const Report r = report(3, {1, 2}, O, V);
    EXPECT_TRUE(r.status.ok()) << r.status.message();

    const Real EK = RL(-9.42278433509846713939348790991759756895784066);  // gamma - 10
    const Real diff = -10;                                                 // the odd whole sum
    EXPECT_SHOWN(r.out, "gammaK_1(3) = ", EK);
    EXPECT_SHOWN(r.out, "gammaKplus_1(3) = ", gamma_);
    EXPECT_SHOWN(r.out, "gammaK_2(3) = ", gamma_);
    EXPECT_SHOWN(r.out, "gammaKplus_2(3) = ", gamma_);
    EXPECT_SHOWN(r.out, "[6] min_{chi neq chi_0}|L'/L(1,chi)|(3) = ", 1);
    EXPECT_SHOWN(r.out, "[18] minL_{chi neq chi_0}|L(1,chi)|(3) = ", 1);
    EXPECT_SHOWN(r.out, "[24] minLprime_{chi neq chi_0}|Lprime(1,chi)|(3) = ", 1);
    // mpmath: sqrt((2 - 2^-63) * 2^16383), times 2/sqrt(3) and 1/sqrt(3)
    const struct {
        const char* label;
        Real value;
    } sentinels[] = {
        {"[4] min_even(3) = ", RL(1.0907481356194159294334194572769557531397696e+2466)},
        {"[16] minL_even(3) = ", RL(1.2594874594359044351700603663733519739728611e+2466)},
        {"[22] minLprime_even(3) = ", RL(6.29743729717952217585030183186675986986430549e+2465)},
    };
    for (const auto& sentinel : sentinels) {
        const std::size_t at = r.out.find(sentinel.label);
        ASSERT_NE(at, std::string::npos);
        const std::string rest = r.out.substr(at + std::strlen(sentinel.label));
        if (texts.report.omitLong) {
            // the value is left out, but its line ends: the next numbered
            // line starts a line of its own
            EXPECT_EQ(rest.rfind("\n[", 0), 0u) << sentinel.label << " is followed by " << rest.substr(0, 40);
        } else {
            EXPECT_GT(rest.find('\n'), 2460u) << sentinel.label;  // every digit of ~10^2466
            const Real shown = prof::parseReal(rest.c_str(), nullptr);
            EXPECT_LT(static_cast<double>(prof::rfabs(shown / sentinel.value - 1)), 1e-18) << sentinel.label;
        }
    }

    const std::string neg = readFile("../negativeEK.txt");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(neg, m, std::regex(R"(q = 3, EK = (\S+) *, EK\+ = (\S+) *, EK-EK\+ = (\S+) *\n)")))
        << neg;
    const std::string a = m[1], b = m[2], c = m[3];
    EXPECT_TRUE(near(prof::parseReal(a.c_str(), nullptr), EK));
    EXPECT_TRUE(near(prof::parseReal(b.c_str(), nullptr), gamma_));
    EXPECT_TRUE(near(prof::parseReal(c.c_str(), nullptr), diff));

    // Positive constants add no line, and a second report of the same
    // prime adds no copy of its line.
    report(13, divisors13, oddRecord(), evenRecord());
    EXPECT_EQ(readFile("../negativeEK.txt"), neg);
    report(3, {1, 2}, O, V);
    EXPECT_EQ(readFile("../negativeEK.txt"), neg);
}

// A file that cannot be opened is named in the failed Status with the
// system's reason, and the rest of the report is still printed.
TEST(PrintResults, FilesThatCannotBeOpened)
{
    ScratchDir dir;
    Nested inside;
    std::filesystem::create_directory("gammaKrResults-13.csv");
    const Report perPrime = report(13, divisors13, oddRecord(), evenRecord());
    EXPECT_FALSE(perPrime.status.ok());
    EXPECT_EQ(perPrime.err, "");  // the caller prints the message
    EXPECT_THAT(perPrime.status.message(), ::testing::MatchesRegex("printResults\\(\\): unable to rename gammaKrResults-13\\.csv\\.[0-9]+\\.tmp "
                                                      "to gammaKrResults-13\\.csv: Is a directory\n"));
    EXPECT_THAT(perPrime.out, HasSubstr("gammaKplus_12(13) = "));
    EXPECT_THAT(perPrime.out, HasSubstr("[27] maxLprime_"));

    std::filesystem::create_directory("../negativeEK.txt");
    ResultRecord O;
    O.res = -10;
    O.divisorSums = {-10, 0};
    ResultRecord V;
    V.divisorSums = {0, 0};
    const Report negative = report(3, {1, 2}, O, V);
    EXPECT_FALSE(negative.status.ok());
    EXPECT_EQ(negative.status.message(), "printResults(): unable to open ../negativeEK.txt: Is a directory\n");
    EXPECT_THAT(negative.out, HasSubstr("[27] maxLprime_"));
}

// The closed-form norms against the sums and maxima they predict
// (apriori_reference.py): for q = 7 by summing over the residues, for
// q = 1000003 from the closed forms (its N00Seven, -S(1/q), also shows that
// the largest |S| is taken at 1/q: at 1 - 1/q rounded to Real it would be
// off by 5e-13 in the extended build).  The quad build prints fstr's 28
// decimals, the extended build 31 significant digits.
TEST(Apriori, ClosedFormNorms)
{
    const char* labels[] = {"N1LGeven  = ", "N00LGeven = ", "N00LGodd  = ", "N1Seven   = ",
                            "N00Seven  = ", "N1AKodd   = ", "N00AKodd  = ",
                            texts.n2AKoddLabel};
    const struct {
        int64_t q;
        Real norms[8];
    } cases[] = {
        {7,
         {RL(1.10648646715217927569901999265293983940795804), RL(0.83497866298619057336391454712447455155566812),
          RL(1.77862999435608092540457092021260884559612231), RL(6.56851194511132186515140026391138396314042456),
          RL(3.81625024766087497948979037369612410235612929), RL(1.28571428571428571428571428571428571428571429),
          RL(0.714285714285714285714285714285714285714285714), RL(0.84515425472851657750961832736594529263078589)}},
        {1000003,
         {RL(346567.375670374234766868923996970664821756089), RL(12.6707836721120188631617899063461158630920471),
          RL(13.8155124035319075928404016071437160701192621), RL(2006239.64319853274156273514266703597602875192),
          RL(190.86841487017175155565811606544277652147252), RL(250000.25000024999925000224999325002024993925),
          RL(0.999998000005999982000053999838000485998542004), RL(408.248290464271263431936474176430075200111347)}},
    };
    // s is accurate to about 1e-32 (quad) and 1e-18 (extended) relative;
    // lgamma and the logarithms to a few units in the last place.
    // The quad build prints these norms to 28 decimals, the extended build
    // to 31 digits: half a unit of the 28th decimal bounds either's text.
    const Real rel = 128 * prof::epsilon;
    const Real printedAbs = RL(1e-28);
    for (const auto& c : cases) {
        std::FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        CaptureOutput cap;  // the coefficient table may announce itself
        cap.start();
        printApriori(aprioriNorms(c.q, runBits), f);
        cap.stop();
        std::rewind(f);
        std::string text;
        for (int ch; (ch = std::fgetc(f)) != EOF;) text.push_back(static_cast<char>(ch));
        std::fclose(f);
        const std::vector<std::string> out = lines(text);
        ASSERT_EQ(out.size(), 9u) << text;
        EXPECT_EQ(out[0], "*** A priori (closed formulas) norms ***");
        for (int i = 0; i < 8; ++i) {
            ASSERT_EQ(out[i + 1].rfind(labels[i], 0), 0u) << out[i + 1];
            const Real v = prof::parseReal(out[i + 1].c_str() + std::strlen(labels[i]), nullptr);
            EXPECT_LE(static_cast<double>(prof::rfabs(v - c.norms[i])),
                      static_cast<double>(rel * prof::rfabs(c.norms[i]) + printedAbs))
                << "q = " << c.q << ": " << out[i + 1];
        }
    }
}
