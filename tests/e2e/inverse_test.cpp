// The accuracy checks of both programs: transforming the saved transforms
// back (INV and the single-sequence inverse keywords) and measuring each
// sequence against its transformed-back copy (NORMS and the single-norm
// keywords), in the same run as the computation or in later ones.
#include "support/builds.h"
#include "support/scratch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// The round trip through two transforms of a few hundred points loses a
// few units of the last place: every printed inverse precision (a relative
// difference) stays below 64 eps (about 5 eps measured in both builds).
double inverseBound(const Build& b) { return 64 * b.epsilon; }

struct Prime {
    int64_t q, g;  // g: the least primitive root, PARI/GP znprimroot(q)
    std::vector<int64_t> divisors;  // PARI/GP divisors(q - 1)
};
const Prime q101{101, 2, {1, 2, 4, 5, 10, 20, 25, 50, 100}};
const Prime q1009{1009, 11, {1,  2,  3,  4,  6,   7,   8,   9,   12,  14,  16,  18,  21,  24,  28,
                             36, 42, 48, 56, 63, 72, 84, 112, 126, 144, 168, 252, 336, 504, 1008}};

const char* const base = "t";

void writeDivisors(const Prime& p)
{
    std::string t = std::to_string(p.divisors.size()) + "\n";
    for (int64_t d : p.divisors) t += std::to_string(d) + "\n";
    writeFile("divfile.res", t);
}

RunResult run(const Build& b, const Prime& p, const std::string& steps)
{
    return runProgram(b.program, {std::to_string(p.q), std::to_string(p.g), b.precision, base, steps});
}

std::string file(const Build& b, const char* stem) { return std::string(base) + stem + b.ext; }

uintmax_t sizeOf(const std::string& name)
{
    std::error_code ec;
    const uintmax_t s = std::filesystem::file_size(name, ec);
    return ec ? 0 : s;
}

// A fresh directory holding everything a COMPUTE run of p leaves.
void computeIn(const Build& b, const Prime& p)
{
    writeDivisors(p);
    const RunResult r = run(b, p, "COMPUTE");
    ASSERT_EQ(r.status, 0) << r.err;
}

// Each text occurs in out after the one before it.
void expectInOrder(const std::string& out, const std::vector<std::string>& texts)
{
    size_t at = 0;
    for (const std::string& t : texts) {
        const size_t pos = out.find(t, at);
        ASSERT_NE(pos, std::string::npos) << "missing or out of order: " << t;
        at = pos + t.size();
    }
}

size_t count(const std::string& out, const std::string& text)
{
    size_t n = 0;
    for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
    return n;
}

// A decimal number as printed ("+251.75...", "2.5175...E+02") or quoted,
// in binary128: up to 38 digits are gathered exactly in an integer and
// scaled by a power of ten, so the value is good to about 1e-33 relative,
// far below any tolerance used here.  (libgcc's binary128 arithmetic; the
// test needs no quad math library.)
__float128 parseDecimal(const std::string& text)
{
    size_t i = text.find_first_not_of(' ');
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
    __int128 digits = 0;
    int used = 0, scale = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '.') {
            point = true;
        } else if (ch >= '0' && ch <= '9') {
            if (used < 38) {
                digits = digits * 10 + (ch - '0');
                if (digits) ++used;
                if (point) --scale;
            } else if (!point) {
                ++scale;
            }
        } else {
            break;
        }
    }
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) scale += std::stoi(text.substr(i + 1));
    __float128 v = static_cast<__float128>(digits);
    __float128 ten = 1;
    for (int k = 0; k < (scale < 0 ? -scale : scale); ++k) ten *= 10;
    v = scale < 0 ? v / ten : v * ten;
    return negative ? -v : v;
}

double relative(const std::string& got, const std::string& want)
{
    const __float128 g = parseDecimal(got), w = parseDecimal(want);
    const __float128 e = (g - w) / w;
    return static_cast<double>(e < 0 ? -e : e);
}

// The wisdom file of the build's inverse plans.
std::string inverseWisdomOf(const Build& b) { return std::string("wisdom-outplace-inverse-") + b.fftw + "-estimate.txt"; }

// A closed-form norm is a sum of n rounded values: the printed one lies
// within 16 eps of it, relative, beside the rounding of its text (the quad
// build prints norms to 28 decimals, the extended build to 31 digits).
double normTolerance(const Build& b, const std::string& want)
{
    return 16 * b.epsilon + 0.5e-28 / std::fabs(static_cast<double>(parseDecimal(want)));
}

// The printed measures: {sequence label, line name} -> number text.
using Measures = std::map<std::pair<std::string, std::string>, std::string>;

Measures measures(const std::string& out)
{
    Measures m;
    static const std::regex line(R"((?:^|\n) (NDIFF_\d|NBASE_\d) = Norm(?:2|1|00)\((\w+)(?: - fft\(fft\(\w+\))?\) = ([^\n]*))");
    static const std::regex ratio(R"(\n Inverse precision for (\w+) in (Norm\d): [^=]*= ([^\n]*))");
    for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it)
        m[{(*it)[2], (*it)[1]}] = (*it)[3];
    for (std::sregex_iterator it(out.begin(), out.end(), ratio), end; it != end; ++it)
        m[{(*it)[1], (*it)[2]}] = (*it)[3];
    return m;
}

const std::vector<std::string> labels{"S", "AK", "LGodd", "LGeven"};

}  // namespace

TEST(Inverse, AllRunsEveryStageAndTheRoundTripsAreExactToRounding)
{
    // The norms of the input sequences of q = 1009, g = 11 that have closed
    // forms (mpmath, mp.dps = 50):
    //   AK:     sum |2x-1| = (q-1)^2/(4q);  max = (q-2)/q;
    //           2-norm = sqrt((q-2)(q-1)/(6q))
    //   LGeven: sum -log sin(pi x) = ((q-1) log 2 - log q)/2;
    //           max = -log sin(pi/q)
    //   LGodd:  max = loggamma(1/q) - loggamma(1-1/q)
    //   S:      sum |s(x)| = (q-1) C - log q log(2 pi) - (log q)^2/2 with
    //           C = log(2pi)^2/2 + pi^2/24 - euler^2/2 - stieltjes(1)
    //           (checked against -sum over a of s(a/q)/2 with zeta(0, a/q, 2));
    //           max = -s(1/q), s(x) = 2 zeta(0,1,2) - zeta(0,x,2) - zeta(0,1-x,2)
    const std::map<std::pair<std::string, std::string>, std::string> closed{
        {{"AK", "NBASE_1"}, "251.7502477700693756194251734390485629336"},
        {{"AK", "NBASE_0"}, "0.998017839444995044598612487611496531219"},
        {{"AK", "NBASE_2"}, "12.94862915627593249719332525672820623307"},
        {{"LGeven", "NBASE_1"}, "345.8878214920356314680364288022307799524"},
        {{"LGeven", "NBASE_0"}, "5.771986750224960273839315562892299763928"},
        {{"LGodd", "NBASE_0"}, "6.915570885450791836324976481079953284743"},
        {{"S", "NBASE_1"}, "1985.77476230866397027297197035109396442"},
        {{"S", "NBASE_0"}, "47.84094806243251884219173569780645797955"},
    };
    for (const Build& b : builds) {
        SCOPED_TRACE(b.program);
        ScratchDir dir;
        writeDivisors(q1009);
        // Other keywords beside ALL change nothing.
        const RunResult r = run(b, q1009, "ALL,IS,SNORM");
        ASSERT_EQ(r.status, 0) << r.err;
        expectInOrder(r.out, {"COMPUTE ODD\n", "COMPUTE EVEN\n", "INVERSE LGodd\n", "INVERSE AK\n",
                              "INVERSE S\n", "INVERSE LGeven\n", "\nNORM OF S ... \nMeasures for S\n",
                              "\nNORM OF AK ... \nMeasures for AK\n", "\nNORM OF LGODD ... \nMeasures for LGodd\n",
                              "\nNORM OF LGEVEN ... \nMeasures for LGeven\n", "*** RESULTS:",
                              "*** A priori (closed formulas) norms ***"});
        EXPECT_EQ(count(r.out, "INVERSE S\n"), 1u);
        EXPECT_EQ(count(r.out, "Measures for S\n"), 1u);
        EXPECT_THAT(r.out, Not(HasSubstr("NBASE_2_even")));  // the program never shows the split
        for (const char* inv : {"-fftLGodd_INV", "-fftAK_INV", "-fftS_INV", "-fftLGeven_INV"})
            EXPECT_EQ(sizeOf(file(b, inv)), 504u * 32) << inv;

        const Measures m = measures(r.out);
        for (const std::string& label : labels)
            for (const char* norm : {"Norm2", "Norm1", "Norm0"}) {
                const auto it = m.find({label, norm});
                ASSERT_NE(it, m.end()) << label << " " << norm;
                const double p = static_cast<double>(parseDecimal(it->second));
                EXPECT_TRUE(p >= 0 && p < inverseBound(b)) << label << " " << norm << ": " << it->second;
            }
        for (const auto& [key, want] : closed) {
            const auto it = m.find(key);
            ASSERT_NE(it, m.end()) << key.first << " " << key.second;
            EXPECT_LT(relative(it->second, want), normTolerance(b, want))
                << key.first << " " << key.second << ": " << it->second << " vs " << want;
        }
    }
}

TEST(Inverse, InvAfterComputeWritesTheFourResultsInOrder)
{
    for (const Build& b : builds) {
        SCOPED_TRACE(b.program);
        ScratchDir dir;
        computeIn(b, q101);
        const RunResult r = run(b, q101, "INV");
        ASSERT_EQ(r.status, 0) << r.err;
        // No half runs: nothing is made or transformed forward.
        EXPECT_THAT(r.out, Not(HasSubstr("COMPUTE ODD")));
        EXPECT_THAT(r.out, Not(HasSubstr("COMPUTE EVEN")));
        EXPECT_THAT(r.out, Not(HasSubstr("FFT(LGodd)")));
        EXPECT_THAT(r.out, Not(HasSubstr("S computation")));
        // Each header, then the writing of its result file, in inverse order.
        std::vector<std::string> order;
        for (const auto& [header, stem] : std::vector<std::pair<std::string, const char*>>{
                 {"INVERSE LGodd\n", "-fftLGodd_INV"},
                 {"INVERSE AK\n", "-fftAK_INV"},
                 {"INVERSE S\n", "-fftS_INV"},
                 {"INVERSE LGeven\n", "-fftLGeven_INV"}}) {
            order.push_back(header);
            order.push_back(file(b, stem) + "\n");
            EXPECT_EQ(sizeOf(file(b, stem)), 50u * 32) << stem;
        }
        order.push_back("*** RESULTS:");
        expectInOrder(r.out, order);
        EXPECT_THAT(r.out, Not(HasSubstr("NORM OF")));
        EXPECT_THAT(r.out, Not(HasSubstr("Measures for")));
    }
}

TEST(Inverse, OneKeywordRunsOnlyItsInverseOverFreshWorkArrays)
{
    for (const Build& b : builds) {
        SCOPED_TRACE(b.program);
        ScratchDir dir;
        computeIn(b, q101);
        const std::string inverseWisdom = inverseWisdomOf(b);
        std::filesystem::remove(inverseWisdom);
        const RunResult r = run(b, q101, "IS");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(count(r.out, "INVERSE "), 1u);
        EXPECT_THAT(r.out, HasSubstr("INVERSE S\n"));
        EXPECT_TRUE(fileExists(file(b, "-fftS_INV")));
        for (const char* other : {"-fftLGodd_INV", "-fftAK_INV", "-fftLGeven_INV"})
            EXPECT_FALSE(fileExists(file(b, other))) << other;
        // The inverse ran over its own "-IN" and "-OUT": they hold the
        // loaded transform and the result of the S inverse.
        EXPECT_EQ(sizeOf(file(b, "-IN")), 50u * 32);
        EXPECT_EQ(readFile(file(b, "-OUT")), readFile(file(b, "-fftS_INV")));
        EXPECT_TRUE(fileExists(inverseWisdom));
        EXPECT_THAT(r.err, HasSubstr("Generating wisdom-outplace-inverse"));
    }
}

TEST(Inverse, NormsAloneMeasureTheFilesOnDisk)
{
    for (const Build& b : builds) {
        SCOPED_TRACE(b.program);
        ScratchDir dir;
        computeIn(b, q101);
        ASSERT_EQ(run(b, q101, "INV").status, 0);
        const std::string inverseWisdom = inverseWisdomOf(b);
        std::filesystem::remove(inverseWisdom);

        const RunResult r = run(b, q101, "NORMS");
        ASSERT_EQ(r.status, 0) << r.err;
        expectInOrder(r.out, {"\nNORM OF S ... \nMeasures for S\n", "\nNORM OF AK ... \nMeasures for AK\n",
                              "\nNORM OF LGODD ... \nMeasures for LGodd\n",
                              "\nNORM OF LGEVEN ... \nMeasures for LGeven\n", "*** RESULTS:"});
        // No inverse phase: no header, no inverse plan, and the work arrays of
        // the run are the empty ones of the transform set-up.
        EXPECT_THAT(r.out, Not(HasSubstr("INVERSE")));
        EXPECT_THAT(r.out, Not(HasSubstr("Inverse plan generation time")));
        EXPECT_FALSE(fileExists(inverseWisdom));
        EXPECT_EQ(readFile(file(b, "-OUT")), std::string(50 * 32, '\0'));
        const Measures m = measures(r.out);
        for (const char* seq : {"S", "AK", "LGodd", "LGeven"}) {
            for (const char* norm : {"Norm2", "Norm1", "Norm0"})
                EXPECT_LT(static_cast<double>(parseDecimal(m.at({seq, norm}))), inverseBound(b)) << seq << " " << norm;
            EXPECT_TRUE(parseDecimal(m.at({seq, "NBASE_1"})) > 0) << seq;
        }

        // One norm keyword selects only its own sequence.
        const RunResult s = run(b, q101, "SNORM");
        ASSERT_EQ(s.status, 0) << s.err;
        EXPECT_EQ(count(s.out, "Measures for "), 1u);
        EXPECT_THAT(s.out, HasSubstr("\nNORM OF S ... \nMeasures for S\n"));

        // A norm whose files do not map ends the run: zeros would look like
        // a perfect round trip.
        std::filesystem::remove(file(b, "-fftAK_INV"));
        const RunResult missing = run(b, q101, "NORMS");
        EXPECT_EQ(missing.status, 1);
        EXPECT_THAT(missing.err, HasSubstr("norm2diff(): unable to map file t-fftAK_INV" + std::string(b.ext) + "\n"));
        EXPECT_THAT(missing.err, HasSubstr("runComputation(): the norms of AK cannot be measured. Giving up\n"));
        EXPECT_THAT(missing.out, HasSubstr("Measures for S\n"));
        EXPECT_THAT(missing.out, Not(HasSubstr("Measures for AK")));
        EXPECT_THAT(missing.out, Not(HasSubstr("*** RESULTS:")));
    }
}

TEST(Inverse, MissingTransformEndsTheRunDuringItsInverse)
{
    for (const Build& b : builds) {
        SCOPED_TRACE(b.program);
        ScratchDir dir;
        computeIn(b, q101);
        std::filesystem::remove(file(b, "-fftS"));
        const RunResult r = run(b, q101, "INV");
        EXPECT_EQ(r.status, 1);
        expectInOrder(r.out, {"INVERSE LGodd\n", "INVERSE AK\n", "INVERSE S\n"});
        EXPECT_THAT(r.out, Not(HasSubstr("INVERSE LGeven")));
        EXPECT_THAT(r.out, Not(HasSubstr("*** RESULTS:")));
        EXPECT_THAT(r.err, HasSubstr(file(b, "-fftS")));
        EXPECT_EQ(sizeOf(file(b, "-fftLGodd_INV")), 50u * 32);
        EXPECT_EQ(sizeOf(file(b, "-fftAK_INV")), 50u * 32);
        EXPECT_FALSE(fileExists(file(b, "-fftS_INV")));
        EXPECT_FALSE(fileExists(file(b, "-fftLGeven_INV")));
    }
}
