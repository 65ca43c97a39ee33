// The companion record file: the whole record of a half, exactly, tied to
// the prime and the divisor list of the run that wrote it.
#include "records/record.h"
#include "records/recordformats.h"
#include "type/type.h"

#include "storage/tests/arrays.h"
#include "support/scratch.h"
#include "support/status.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <filesystem>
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
    r.kmin = 1;
    r.kmax = 3;
    r.kminL = 5;
    r.kmaxL = 7;
    r.kminLprime = 9;
    r.kmaxLprime = 11;
    return r;
}

// Bitwise: the significant bytes of a Real (16, or the 10 of x87 extended).
void expectSame(const ResultRecord& a, const ResultRecord& b)
{
    const std::size_t bytes = prof::slotValueBytes;
    const Real ResultRecord::*members[] = {&ResultRecord::res,    &ResultRecord::max,  &ResultRecord::min,
                                           &ResultRecord::Kummer, &ResultRecord::logh1, &ResultRecord::logPi,
                                           &ResultRecord::maxL,   &ResultRecord::minL, &ResultRecord::maxLprime,
                                           &ResultRecord::minLprime};
    for (auto m : members) EXPECT_TRUE(std::memcmp(&(a.*m), &(b.*m), bytes) == 0) << static_cast<double>(a.*m);
    EXPECT_EQ((std::vector<long>{a.kmin, a.kmax, a.kminL, a.kmaxL, a.kminLprime, a.kmaxLprime}),
              (std::vector<long>{b.kmin, b.kmax, b.kminL, b.kmaxL, b.kminLprime, b.kmaxLprime}));
    ASSERT_EQ(a.divisorSums.size(), b.divisorSums.size());
    for (std::size_t i = 0; i < a.divisorSums.size(); ++i)
        EXPECT_TRUE(std::memcmp(&a.divisorSums[i], &b.divisorSums[i], bytes) == 0) << i;
}

// The run the records of these tests belong to: g = 2, precision 64.
RecordOwner owner(int64_t q, const std::vector<int64_t>& divisors)
{
    return {q, 2, 64, divisors.size(), divisors.data()};
}

struct Read {
    ResultRecord rec;
    std::string out, err;
};

Read readHalf(int64_t q, const std::vector<int64_t>& divisors)
{
    CaptureOutput cap;
    cap.start();
    ResultRecord r;
    const bool read = said(readHalfRecord("base", "-oddresult", owner(q, divisors), &r));
    cap.stop();
    EXPECT_TRUE(read) << cap.err();
    return {r, cap.out(), cap.err()};
}

}  // namespace

const char* const thisBuild = prof::buildName;
const char* const otherBuild = prof::select("ext", "quad");

TEST(CompanionRecord, KeepsEveryMemberExactly)
{
    ScratchDir dir;
    ASSERT_TRUE(said(writeHalfRecord("base", "-oddresult", owner(13, divisors13), sample())));
    const std::string text = readFile("base-oddresult.aux");
    EXPECT_THAT(text, StartsWith("q 13\nbuild " + std::string(thisBuild) +
                                 "\nhalf odd\ng 2\nprecision 64\ndivisors 6 1 2 3 4 6 12\nres 0x"));
    EXPECT_THAT(text, HasSubstr("\ndivisorSums 0x"));
    EXPECT_THAT(text, HasSubstr("\nkmin 1\nkmax 3\nkminL 5\nkmaxL 7\nkminLprime 9\nkmaxLprime 11\n"));

    const Read r = readHalf(13, divisors13);
    EXPECT_EQ(r.err, "");
    expectSame(r.rec, sample());
    // The line that tells what was read is that of the record file, with
    // the name of the file actually read.
    EXPECT_THAT(r.out, StartsWith("readResult(): read "));
    EXPECT_THAT(r.out, HasSubstr(" from base-oddresult.aux\n"));
}

// Without a companion the record file is read, with a warning that it
// cannot be checked against q: eight members, no divisor sums.
TEST(CompanionRecord, WithoutItTheRecordFileIsReadWithAWarning)
{
    ScratchDir dir;
    const ResultRecord full = sample();
    ASSERT_TRUE(said(writeResult("base", "-oddresult", full)));
    const Read r = readHalf(13, divisors13);
    EXPECT_THAT(r.err, StartsWith("readHalfRecord(): WARNING: base-oddresult.aux is missing: the record file "
                                  "base-oddresult cannot be checked against q = 13"));
    EXPECT_TRUE(r.rec.divisorSums.empty());
    EXPECT_EQ(r.rec.logh1, 0);
    EXPECT_THAT(r.out, HasSubstr("readResult(): read "));
    EXPECT_THAT(r.out, HasSubstr(" from base-oddresult\n"));
    // res came from the record file, at its precision (six decimals in the
    // extended build).
    EXPECT_NEAR(static_cast<double>(r.rec.res), static_cast<double>(full.res), 1e-6);
}

// A companion that belongs to another prime, build, half or divisor list,
// or that cannot be read whole, ends the run: there is no silent fall-back
// to the record file, which could belong to the same other run.
TEST(CompanionRecord, AnotherRunsOrADamagedCompanionIsRefused)
{
    const std::string head = "q 13\nbuild " + std::string(thisBuild) + "\nhalf odd\ng 2\nprecision 64\n";
    const std::string list = "divisors 6 1 2 3 4 6 12\n";
    const std::string members =
        "res 0x1p+0\nmax 0x1p+1\nmin 0x1p-1\nKummer 0x1p+2\nlogh1 0x1p+3\nlogPi 0x1p+4\n"
        "divisorSums 0x1p+0 0x1p+0 0x1p+0 0x1p+0 0x1p+0 0x1p+0\nmaxL 0x1p+5\nminL 0x1p+6\n"
        "maxLprime 0x1p+7\nminLprime 0x1p+8\n";
    const std::string ks = "kmin 1\nkmax 3\nkminL 5\nkmaxL 7\nkminLprime 9\nkmaxLprime 11\n";
    const std::string good = head + list + members + ks;
    const struct {
        const char* what;
        std::string aux;
        int64_t q;
        std::vector<int64_t> divisors;
        std::string why;
    } cases[] = {
        {"other prime", good, 11, {1, 2, 5, 10}, "belongs to q = 13, not to q = 11"},
        {"other build", "q 13\nbuild " + std::string(otherBuild) + "\nhalf odd\ng 2\nprecision 64\n" + list + members + ks,
         13, divisors13, "was written by runsteps-" + std::string(otherBuild)},
        {"other half", "q 13\nbuild " + std::string(thisBuild) + "\nhalf even\ng 2\nprecision 64\n" + list + members + ks,
         13, divisors13, "belongs to the even half, not to the odd half"},
        // The indexes of the extremes belong to one primitive root, the
        // even half of runsteps-ext to one precision.
        {"other g", "q 13\nbuild " + std::string(thisBuild) + "\nhalf odd\ng 6\nprecision 64\n" + list + members + ks,
         13, divisors13, "belongs to g = 6, not to g = 2"},
        {"other precision",
         "q 13\nbuild " + std::string(thisBuild) + "\nhalf odd\ng 2\nprecision 8\n" + list + members + ks, 13,
         divisors13, "belongs to precision 8, not to precision 64"},
        {"from before g and the precision", "q 13\nbuild " + std::string(thisBuild) + "\nhalf odd\n" + list + members + ks,
         13, divisors13, "kept neither g nor the precision: it cannot be checked against g = 2 and precision 64"},
        {"some extremes none", head + list + "res 0x1p+0\nmax none\n" + members.substr(members.find("min ")) + ks, 13,
         divisors13, "\"none\" for some extremes and numbers for others"},
        {"other list", good, 13, {1, 2, 3, 6, 12}, "another divisor list"},
        {"other entries", good, 13, {1, 2, 3, 4, 6, 13}, "another divisor list"},
        // 12 has six divisors: a huge count is refused before any allocation.
        {"huge count", head + "divisors 1000000000000000000 1 2\n" + members, 13, divisors13,
         "announces 1000000000000000000 divisors, but q - 1 has only 6"},
        {"older file", "q 13\n" + list + members, 13, divisors13, "no build after q"},
        {"cut short", head + list + members.substr(0, members.find("minLprime")), 13, divisors13, "no 'minLprime'"},
        {"no indexes", head + list + members, 13, divisors13, "no character index 'kmin'"},
        {"bad number", head + list + "res 0x1p+0x\n" + members.substr(members.find("max")) + ks, 13, divisors13,
         "'res'"},
        {"too few sums",
         head + list + members.substr(0, members.find("divisorSums")) + "divisorSums 0x1p+0 0x1p+0\n" +
             members.substr(members.find("\nmaxL") + 1) + ks,
         13, divisors13, "divisor sum"},
        {"two records", good + good, 13, divisors13, "more than one record"},
        {"empty", "", 13, divisors13, "no prime q at its start"},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        ASSERT_TRUE(said(writeResult("base", "-oddresult", sample())));
        writeFile("base-oddresult.aux", c.aux);
        ResultRecord r;
        const std::string message =
            readHalfRecord("base", "-oddresult", owner(c.q, c.divisors), &r).message();
        EXPECT_THAT(message, StartsWith("readHalfRecord(): base-oddresult.aux ")) << c.what;
        EXPECT_THAT(message, HasSubstr(c.why)) << c.what;
        EXPECT_THAT(message, ::testing::EndsWith(". Giving up\n")) << c.what;
    }
    ScratchDir dir;
    std::filesystem::create_directory("base-oddresult.aux");
    ResultRecord r;
    EXPECT_EQ(readHalfRecord("base", "-oddresult", owner(13, divisors13), &r).message(),
              "readHalfRecord(): base-oddresult.aux cannot be read: Is a directory. Giving up\n");
}

// A record is written as a pair, both under temporary names first: a
// failure leaves neither a new file nor a temporary behind, and the two
// files of a half never disagree on disk.
TEST(CompanionRecord, BothFilesAreReplacedTogetherOrNotAtAll)
{
    ScratchDir dir;
    EXPECT_EQ(writeHalfRecord("nodir/base", "-evenresult", owner(13, divisors13), sample()).message(),
              "writeResultAux(): can't open nodir/base-evenresult.aux.tmp: No such file or directory\n");

    // The companion's final name cannot take the new file (a directory is
    // there): the record file keeps its earlier text, and no temporary is
    // left.
    writeFile("base-oddresult", "earlier\n");
    std::filesystem::create_directory("base-oddresult.aux");
    writeFile("base-oddresult.aux/x", "");
    EXPECT_THAT(writeHalfRecord("base", "-oddresult", owner(13, divisors13), sample()).message(),
                StartsWith("writeResultAux(): can't rename base-oddresult.aux.tmp to base-oddresult.aux: "));
    EXPECT_EQ(readFile("base-oddresult"), "earlier\n");
    EXPECT_FALSE(fileExists("base-oddresult.tmp"));
    EXPECT_FALSE(fileExists("base-oddresult.aux.tmp"));

    // A temporary name that is a symbolic link is not written through.
    writeFile("elsewhere", "kept\n");
    std::filesystem::create_symlink("elsewhere", "base-evenresult.aux.tmp");
    EXPECT_THAT(writeHalfRecord("base", "-evenresult", owner(13, divisors13), sample()).message(),
                HasSubstr("can't open base-evenresult.aux.tmp: Too many levels of symbolic links"));
    EXPECT_EQ(readFile("elsewhere"), "kept\n");
}

// The even half of q = 3 has no character chi != chi_0: its extremes are
// "none" in both files, and read back as such.
TEST(CompanionRecord, ExtremesOverNoCharacterAreNone)
{
    ScratchDir dir;
    ResultRecord empty;
    empty.noCharacters = true;
    const std::vector<int64_t> divisors3 = {1, 2};
    empty.divisorSums = {0, 0};
    ASSERT_TRUE(said(writeHalfRecord("base", "-oddresult", owner(3, divisors3), empty)));
    EXPECT_EQ(readFile("base-oddresult"),
              formatText(recordFormat, 0) + "\nnone\nnone\n" + formatText(recordFormat, 0) +
                  "\nnone\nnone\nnone\nnone\n");
    EXPECT_THAT(readFile("base-oddresult.aux"), HasSubstr("\nmax none\nmin none\n"));
    const Read fromCompanion = readHalf(3, divisors3);
    EXPECT_TRUE(fromCompanion.rec.noCharacters);
    EXPECT_FALSE(fromCompanion.rec.fromRecordFile);
    std::filesystem::remove("base-oddresult.aux");
    const Read fromRecord = readHalf(3, divisors3);
    EXPECT_TRUE(fromRecord.rec.noCharacters);
    EXPECT_TRUE(fromRecord.rec.fromRecordFile);
}
