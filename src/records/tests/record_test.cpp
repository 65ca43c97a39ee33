/*
 * Checks the text format of result records by writing, reading and damaging small files and
 * comparing bytes, messages and values exactly. Each test first makes a ScratchDir and then uses
 * bare relative names, a base plus a suffix such as "-oddresult". Where the two builds differ,
 * both expectations are spelled out and prof::select takes the quad one or the extended one. The
 * helpers supply a known record, the quad line layout, the values in file order and a read whose
 * output is captured.
 */
#include "records/record.h"

#include "storage/tests/arrays.h"
#include "support/scratch.h"
#include "support/status.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using arrays::exactly;
using arrays::literally;

namespace {

// The larger values are short binary fractions or integers, so both formats hold them exactly;
// only minL and maxLprime tell the two precisions apart.
ResultRecord sample()
{
    ResultRecord r;
    r.res = RL(1.5);
    r.max = RL(-2.25);
    r.min = RL(0.125);
    r.Kummer = 0;  // as in an even record
    // logh1, logPi and divisorSums are non-zero here so that the zeros and the empty vector found
    // after reading show that the file does not carry them.
    r.logh1 = 7;
    r.logPi = 8;
    r.divisorSums = {1, 2, 3};
    r.maxL = 3;
    r.minL = RL(4e-7);        // below the six decimals of the extended build
    r.maxLprime = RL(-1e-7);  // likewise, negative
    r.minLprime = RL(123.0625);
    return r;
}

// The quad build's number text: the digits with 28 decimals, padded with
// blanks to 42 columns.
std::string padded(const char* digits)
{
    std::string t(digits);
    // Pads only and never cuts: "+1.5" with 28 decimals has 31 characters and gains 11 blanks,
    // while a text of 42 or more stays as it is.
    if (t.size() < 42) t.resize(42, ' ');
    return t;
}

// The order is that of the lines in the file, so a swapped pair of fields in the writer or the
// reader shows up as unequal vectors.
std::vector<Real> fileValues(const ResultRecord& r)
{
    return {r.res, r.max, r.min, r.Kummer, r.maxL, r.minL, r.maxLprime, r.minLprime};
}

// The capture ends before the expectation, so a failure report is not swallowed by it. A failed
// read is recorded but does not stop the test, and the record is returned regardless; the caller
// owns cap and can still inspect both streams.
ResultRecord readQuietly(const char* base, const char* suffix, CaptureOutput& cap)
{
    cap.start();
    ResultRecord r;
    const bool read = said(readResult(base, suffix, &r));
    cap.stop();
    EXPECT_TRUE(read) << cap.err();
    return r;
}

}  // namespace

TEST(RecordFile, WritesEightLinesAndReadsThemBack)
{
    ScratchDir dir;
    ASSERT_TRUE(said(writeResult("rec", "-evenresult", sample())));

    const std::vector<std::string> quadLines = {
        padded("+1.5000000000000000000000000000"), padded("-2.2500000000000000000000000000"),
        padded("+0.1250000000000000000000000000"), padded("+0.0000000000000000000000000000"),
        padded("+3.0000000000000000000000000000"), padded("+0.0000004000000000000000000000"),
        padded("-0.0000001000000000000000000000"), padded("+123.0625000000000000000000000000")};
    // At six decimals 4e-7 and -1e-7 both round to zero, but the negative one keeps its sign in
    // the text.
    const std::vector<std::string> extLines = {"1.500000", "-2.250000", "0.125000",  "0.000000",
                                               "3.000000", "0.000000",  "-0.000000", "123.062500"};
    const std::vector<std::string>& lines = prof::select(quadLines, extLines);
    std::string file, shown;
    for (const auto& l : lines) {
        file += l + "\n";
        // The lines go in with their padding, so in the quad build the expected message has the
        // blanks before each comma.
        shown += (shown.empty() ? "" : ", ") + l;
    }
    EXPECT_EQ(readFile("rec-evenresult"), file);

    CaptureOutput cap;
    const ResultRecord r = readQuietly("rec", "-evenresult", cap);
    EXPECT_EQ(cap.err(), "");
    EXPECT_EQ(cap.out(), "readResult(): read " + shown + " from rec-evenresult\n");
    // The extended build keeps six decimals: the two small values come
    // back as zeros.  The quad build's 28 decimals give each value back.
    const std::vector<Real> sixDecimals{RL(1.5), RL(-2.25), RL(0.125), 0, 3, 0, 0, RL(123.0625)};
    const std::vector<Real> allDecimals = fileValues(sample());
    const std::vector<Real>& expected = prof::select(allDecimals, sixDecimals);
    // Exact equality, with no tolerance. The extended build's "-0.000000" still matches, because
    // negative zero compares equal to 0.
    EXPECT_EQ(fileValues(r), expected);
    EXPECT_EQ(r.logh1, 0);
    EXPECT_EQ(r.logPi, 0);
    EXPECT_TRUE(r.divisorSums.empty());
}

TEST(RecordFile, EitherBuildReadsTheOther)
{
    // Written by hand in each program's format.  The expected values are
    // the compiler's rounding of the same decimals to Real.
    ScratchDir dir;
    // The third value takes 44 characters (sign, 14 digits, point, 28 decimals), more than the 42
    // columns, so it stands without padding.
    writeFile("q-oddresult", padded("+0.5772156649015328606065120901") + "\n" +
                                 padded("-3.1415926535897932384626433833") + "\n" +
                                 "+12345678901234.0000000000000000000000000000\n" +
                                 padded("+0.0000000000000000000000000000") + "\n" +
                                 padded("+2.0000000000000000000000000001") + "\n" +
                                 padded("+0.1000000000000000000000000000") + "\n" +
                                 padded("-7.5000000000000000000000000000") + "\n" +
                                 padded("+0.0000000000000000000000000000") + "\n");
    writeFile("e-oddresult",
              "0.577216\n-3.141593\n12345678901234.000000\n0.000000\n"
              "2.000000\n0.100000\n-7.500000\n0.000000\n");
    const struct {
        const char* base;
        std::vector<Real> values;
    } cases[] = {
        {"q",
         {RL(0.5772156649015328606065120901), RL(-3.1415926535897932384626433833),
          RL(12345678901234.0), 0, RL(2.0000000000000000000000000001), RL(0.1), RL(-7.5), 0}},
        {"e", {RL(0.577216), RL(-3.141593), RL(12345678901234.0), 0, 2, RL(0.1), RL(-7.5), 0}},
    };
    for (const auto& c : cases) {
        CaptureOutput cap;
        const ResultRecord r = readQuietly(c.base, "-oddresult", cap);
        EXPECT_EQ(cap.err(), "") << c.base;
        EXPECT_EQ(fileValues(r), c.values) << c.base;
    }
}

// A record file that does not hold exactly eight numbers would be read as
// zeros (or a half read) and give wrong constants: it ends the run.
TEST(RecordFile, AFileThatCannotBeReadWholeIsRefused)
{
    ScratchDir dir;
    // The directory carries the name a record would have; the expected message shows that the
    // failure is reported at the first value, not at opening.
    std::filesystem::create_directory("dir-oddresult");
    // Each message names the field where reading stopped. "3.5x" must be refused as a whole, not
    // taken as 3.5, and the nine values on one line show that blanks separate values as well as
    // line ends do.
    const struct {
        const char* base;
        const char* text;  // nullptr: dir-oddresult, a directory
        const char* message;
    } cases[] = {
        {"empty", "", "readResult(): unable to read 'res' from empty-oddresult: the file ends before it. Giving up\n"},
        {"seven", "1\n2\n3\n4\n5\n6\n7\n",
         "readResult(): unable to read 'minLprime' from seven-oddresult: the file ends before it. Giving up\n"},
        {"bad", "1.0\n2.0\nabc\n4.0\n5.0\n6.0\n7.0\n8.0\n",
         "readResult(): unable to read 'min' from bad-oddresult: \"abc\" is not a number. Giving up\n"},
        {"tail", "1.0\n2.0\n3.5x\n4.0\n5.0\n6.0\n7.0\n8.0\n",
         "readResult(): unable to read 'min' from tail-oddresult: \"3.5x\" is not a number. Giving up\n"},
        {"nine", "1 2 3 4 5 6 7 8 9\n", "readResult(): nine-oddresult holds more than eight values. Giving up\n"},
        {"dir", nullptr, "readResult(): unable to read 'res' from dir-oddresult: Is a directory. Giving up\n"},
    };
    for (const auto& c : cases) {
        if (c.text) writeFile(std::string(c.base) + "-oddresult", c.text);
        ResultRecord r;
        EXPECT_EQ(readResult(c.base, "-oddresult", &r).message(), c.message) << c.base;
    }
}

TEST(RecordFile, FailuresSayWhatIsWrong)
{
    ScratchDir dir;
    const std::string tooLong(300, 'n');
    const ResultRecord r = sample();
    // The .tmp in the message shows that the writer opens a temporary name, not the record's own.
    EXPECT_EQ(writeResult("nodir/x", "-oddresult", r).message(),
              "writeResult(): can't open nodir/x-oddresult.tmp: No such file or directory\n");
    // A name past 255 characters: the joiner's line, then the record's.
    EXPECT_EQ(writeResult(tooLong.c_str(), "-oddresult", r).message(),
              "mallocFilename(): ERROR: filename " + tooLong + "-oddresult too big\n" + "writeResult(): can't open " +
                  tooLong + "-oddresult: File name too long\n");

    // A record that is no finite number is never written: it would be read
    // back as a result.
    ResultRecord nan = r;
    // Being volatile, zero is read at run time, so the compiler cannot fold the divisions below.
    volatile Real zero = 0;  // numeric_limits has no NaN of binary128
    // divisorSums is not among the eight stored values, yet a NaN in it must still stop the write.
    nan.divisorSums[1] = zero / zero;
    EXPECT_EQ(writeResult("x", "-oddresult", nan).message(),
              "writeResult(): the record of x-oddresult holds a value that is not a finite number; it is "
              "not written. Giving up\n");
    // Copied from r, not from nan, so the infinity in max is the only bad value.
    ResultRecord inf = r;
    inf.max = 1 / zero;
    EXPECT_THAT(writeResult("x", "-oddresult", inf).message(), ::testing::HasSubstr("not a finite number"));
    // Covers both refused writes above, since they share this name.
    EXPECT_FALSE(fileExists("x-oddresult"));

    ResultRecord back;
    EXPECT_EQ(readResult("nofile", "-oddresult", &back).message(),
              "readResult(): can't open nofile-oddresult: No such file or directory\n");
    EXPECT_THAT(readResult(tooLong.c_str(), "-oddresult", &back).message(),
                ::testing::EndsWith("readResult(): can't open " + tooLong + "-oddresult: File name too long\n"));
}
