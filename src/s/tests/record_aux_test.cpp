// The companion record file: the whole record of a half, exactly, tied to
// the prime and the divisor list of the run that wrote it.
#include "s/record.h"
#include "type/type.h"

#include "support/scratch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

const std::vector<int64_t> divisors13 = {1, 2, 3, 4, 6, 12};

// Values that six or 28 decimals would round: every bit must come back.
ResultRecord sample()
{
    ResultRecord r;
    r.res = pi * 7;
    r.max = 1 / RL(3.0);
    r.min = -Eulergamma;
    r.Kummer = RL(1e-300);
    r.logh1 = prof::rsqrt(static_cast<Real>(LDBL_MAX));  // the sentinel root of an empty half
    r.logPi = -pi / 11;
    r.divisorSums = {pi, -pi / 3, 0, RL(-0.0), Eulergamma * 1000, 1 / pi};
    r.maxL = prof::rexp(RL(1.0));
    r.minL = prof::rlog(RL(10.0));
    r.maxLprime = prof::rsqrt(RL(2.0));
    r.minLprime = RL(123.0625);
    return r;
}

// Bitwise: the significant bytes of a Real (16, or the 10 of x87 extended).
void expectSame(const ResultRecord& a, const ResultRecord& b)
{
    const std::size_t bytes = prof::isQuad ? 16 : 10;
    const Real ResultRecord::*members[] = {&ResultRecord::res,    &ResultRecord::max,  &ResultRecord::min,
                                           &ResultRecord::Kummer, &ResultRecord::logh1, &ResultRecord::logPi,
                                           &ResultRecord::maxL,   &ResultRecord::minL, &ResultRecord::maxLprime,
                                           &ResultRecord::minLprime};
    for (auto m : members) EXPECT_TRUE(std::memcmp(&(a.*m), &(b.*m), bytes) == 0) << static_cast<double>(a.*m);
    ASSERT_EQ(a.divisorSums.size(), b.divisorSums.size());
    for (std::size_t i = 0; i < a.divisorSums.size(); ++i)
        EXPECT_TRUE(std::memcmp(&a.divisorSums[i], &b.divisorSums[i], bytes) == 0) << i;
}

struct Read {
    ResultRecord rec;
    std::string out, err;
};

Read readHalf(int64_t q, const std::vector<int64_t>& divisors)
{
    CaptureOutput cap;
    cap.start();
    ResultRecord r = readHalfRecord("base", "-oddresult", q, divisors.size(), divisors.data());
    cap.stop();
    return {r, cap.out(), cap.err()};
}

}  // namespace

TEST(CompanionRecord, KeepsEveryMemberExactly)
{
    ScratchDir dir;
    writeResultAux("base", "-oddresult", 13, divisors13.size(), divisors13.data(), sample());
    const std::string text = readFile("base-oddresult.aux");
    EXPECT_THAT(text, StartsWith("q 13\ndivisors 6 1 2 3 4 6 12\nres 0x"));
    EXPECT_THAT(text, HasSubstr("\ndivisorSums 0x"));

    const Read r = readHalf(13, divisors13);
    EXPECT_EQ(r.err, "");
    expectSame(r.rec, sample());
    // The line that tells what was read names the companion file.
    EXPECT_THAT(r.out, StartsWith("readHalfRecord(): read "));
    EXPECT_THAT(r.out, HasSubstr(" from base-oddresult.aux\n"));
}

// A companion that is missing, damaged or belongs to another run is not
// used: the record comes from the record file (eight members, no divisor
// sums), and standard error says which file and why.
TEST(CompanionRecord, FallsBackToTheRecordFile)
{
    const std::string good = "q 13\ndivisors 6 1 2 3 4 6 12\n";
    const std::string members =
        "res 0x1p+0\nmax 0x1p+1\nmin 0x1p-1\nKummer 0x1p+2\nlogh1 0x1p+3\nlogPi 0x1p+4\n"
        "divisorSums 0x1p+0 0x1p+0 0x1p+0 0x1p+0 0x1p+0 0x1p+0\nmaxL 0x1p+5\nminL 0x1p+6\n"
        "maxLprime 0x1p+7\nminLprime 0x1p+8\n";
    const struct {
        const char* what;
        std::string aux;  // "" : no companion file
        int64_t q;
        std::vector<int64_t> divisors;
        std::string why;
    } cases[] = {
        {"missing", "", 13, divisors13, "can't open it: No such file or directory"},
        {"other prime", good + members, 11, {1, 2, 5, 10}, "belongs to q = 13, not to q = 11"},
        {"other list", good + members, 13, {1, 2, 3, 6, 12}, "another divisor list"},
        {"other entries", good + members, 13, {1, 2, 3, 4, 6, 13}, "another divisor list"},
        {"cut short", good + members.substr(0, members.find("minLprime")), 13, divisors13, "no 'minLprime'"},
        {"bad number", good + "res 0x1p+0x\n" + members.substr(members.find("max")), 13, divisors13, "'res'"},
        {"too few sums", good + members.substr(0, members.find("divisorSums")) + "divisorSums 0x1p+0 0x1p+0\n" +
                             members.substr(members.find("\nmaxL") + 1),
         13, divisors13, "divisor sum"},
        {"two records", good + members + members, 13, divisors13, "more than one record"},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        ResultRecord full = sample();
        writeResult("base", "-oddresult", full);
        if (!c.aux.empty()) writeFile("base-oddresult.aux", c.aux);
        const Read r = readHalf(c.q, c.divisors);
        EXPECT_THAT(r.err, StartsWith("readHalfRecord(): base-oddresult.aux: ")) << c.what;
        EXPECT_THAT(r.err, HasSubstr(c.why)) << c.what << ": " << r.err;
        EXPECT_THAT(r.err, HasSubstr("read from its record file")) << c.what;
        EXPECT_TRUE(r.rec.divisorSums.empty()) << c.what;
        EXPECT_EQ(r.rec.logh1, 0) << c.what;
        EXPECT_EQ(r.rec.logPi, 0) << c.what;
        EXPECT_THAT(r.out, HasSubstr("readResult(): read ")) << c.what;  // the record file's line
        // res came from the record file, at its precision (six decimals in
        // the extended build).
        EXPECT_NEAR(static_cast<double>(r.rec.res), static_cast<double>(full.res), 1e-6) << c.what;
    }
}

// Either build reads the other's hexadecimal text: the quad build's 113-bit
// pi rounds to the extended pi, the extended pi is exact in binary128.
TEST(CompanionRecord, ReadsTheOtherBuildsText)
{
    ScratchDir dir;
    writeFile("base-oddresult.aux",
              "q 3\ndivisors 2 1 2\nres 0x1.921fb54442d18469898cc51701b8p+1\nmax 0xc.90fdaa22168c235p-2\n"
              "min 0x0p+0\nKummer 0x1p+0\nlogh1 0x1p+0\nlogPi 0x1p+0\ndivisorSums 0x1.921fb54442d18469898cc51701b8p+1 -0x1p-3\n"
              "maxL 0x1p+0\nminL 0x1p+0\nmaxLprime 0x1p+0\nminLprime 0x1p+0\n");
    const Read r = readHalf(3, {1, 2});
    EXPECT_EQ(r.err, "");
    const Real extendedPi = RL(0xc.90fdaa22168c235p-2);
    EXPECT_TRUE(r.rec.res == pi);
    EXPECT_TRUE(r.rec.max == extendedPi);
    ASSERT_EQ(r.rec.divisorSums.size(), 2u);
    EXPECT_TRUE(r.rec.divisorSums[0] == pi);
    EXPECT_TRUE(r.rec.divisorSums[1] == RL(-0.125));
}

TEST(CompanionRecord, UnwritableFileEndsTheRun)
{
    ScratchDir dir;
    EXPECT_EXIT(writeResultAux("nodir/base", "-evenresult", 13, divisors13.size(), divisors13.data(), sample()),
                ::testing::ExitedWithCode(1),
                "^writeResultAux\\(\\): can't open nodir/base-evenresult.aux: No such file or directory\n");
}
