// The command line of both programs: step list, usage text, refused input
// and the frame of a run.
#include "support/builds.h"
#include "support/scratch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dirent.h>
#include <string>
#include <vector>

using ::testing::HasSubstr;

namespace {


// Expected output of the step list for one build. The build supplies its file extension and the
// two passages taken whole from it (describeAll, describeMKS); the rest is common. The comparison
// is on the whole output, so the blanks before line ends and the double blank in "LGODD  FFT"
// count.
std::string stepList(const Build& b)
{
    const std::string e = b.ext;
    std::string t = "List of steps that can be requested\n";
    t += b.describeAll;
    t += "ODDRESULT: compute oddresult \n";
    t += "  MKLGODD: compute the values of lngamma [(odd) decimated in frequencies] Output: basename-LGodd" + e + "\n";
    t += "  FFTLGODD: compute the fft. Input: basename-LGodd" + e + ", Output: basename-fftLGodd" + e + "\n";
    t += "  MKAK: compute the values of akvalues [(odd) decimated in frequencies] Output: basename-ak" + e + "\n";
    t += "  FFTAK: compute the fft. Input: basename-ak" + e + ", Output: basename-fftAK" + e + "\n";
    t += "EVENRESULT: compute evenresult \n";
    t += b.describeMKS;
    t += "  FFTS: compute the fft of S. Input: basename-S" + e + ", Output: basename-fftS" + e + "\n";
    t += "  MKLGEVEN: compute the values of lngamma [(even) decimated in frequencies] Output: basename-LGeven" + e + "\n";
    t += "  FFTLGEVEN: compute the fft. Input: basename-LGeven" + e + ", Output: basename-fftLGeven" + e + "\n";
    t += "ALL: compute all steps \n";
    t += "COMPUTE: perform all computation steps and stops (ODDRESULT, EVENRESULT)\n";
    t += "INV: compute the inverse of the FFTs (prerequisite: COMPUTE) \n";
    t += "ILGODD: compute the inverse of the LGODD  FFT (prerequisite: COMPUTE) \n";
    t += "IAK: compute the inverse of the AK     FFT (prerequisite: COMPUTE) \n";
    t += "IS: compute the inverse of the S      FFT (prerequisite: COMPUTE) \n";
    t += "ILGEVEN: compute the inverse of the LGEVEN FFT (prerequisite: COMPUTE) \n";
    t += "NORMS: compute all the norms (prerequisite: COMPUTE, INV)\n";
    return t;
}

// The program name goes in twice, in the first line and in the --describe hint, exactly as the
// test started the program. A change of wording in the program has to be made here too.
std::string usageText(const std::string& prog)
{
    return "USAGE: " + prog + " q g precision basename [step[,step[,step[...]]]]\n"
           "     where: <q> is a prime number\n"
           "            <g> is the output of Prigen (primroot.res)\n"
           "            <precision> is the needed precision digits\n"
           "            <basename> is the radix name of the various output and temporary files \n"
           "            <step,step,....,step> list of steps to perform, Use \"" + prog + " --describe\" for explanations)\n";
}

// Names in dir without "." and "..", in whatever order readdir gives them. The callers expect no
// file or a single one, so the order does not matter to them; a test expecting several names would
// have to sort. A directory that cannot be opened gives an empty list, just like an empty one.
std::vector<std::string> filesIn(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

// divfile.res for q = 7: every divisor of 6.
const char* divfile7 = "4\n1\n2\n3\n6\n";

}  // namespace

TEST(CommandLine, StepListByteForByte)
{
    for (const Build& b : builds) {
        // The second argument only begins with "--describe" and must still get the list, while the
        // shorter "--desc" gets the usage text in the next test.
        for (const char* arg : {"--describe", "--describe-me-more"}) {
            const RunResult r = runProgram(b.program, {arg});
            EXPECT_EQ(r.status, 0) << b.program;
            EXPECT_EQ(r.out, stepList(b)) << b.program;
            EXPECT_EQ(r.err, "");
        }
    }
}

TEST(CommandLine, UsageForEveryWrongArgumentCount)
{
    // A run takes exactly five arguments: q, g, precision, basename and steps. The lists here hold
    // 0 to 4 and 6, so both sides of the limit are covered, the missing step list included.
    const std::vector<std::vector<std::string>> wrong = {
        {}, {"--desc"}, {"7"}, {"7", "3"}, {"7", "3", "64"}, {"7", "3", "64", "base"},
        {"7", "3", "64", "base", "COMPUTE", "extra"},
    };
    for (const Build& b : builds) {
        for (const auto& args : wrong) {
            // A fresh directory for each run, so a file left by one argument list cannot be blamed
            // on the next.
            ScratchDir dir;
            const RunResult r = runProgram(b.program, args);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, usageText(b.program));
            EXPECT_EQ(r.out, "");
            EXPECT_TRUE(filesIn(dir.path()).empty());
        }
    }
}

// The whole of standard output is compared, so this also fixes the order of the start: banner and
// both steps lines come first, then the divisor file is looked for, and no total time follows when
// it is missing.
TEST(CommandLine, MissingDivisorFileFailsAfterTheStepsLine)
{
    for (const Build& b : builds) {
        ScratchDir dir;
        const RunResult r = runProgram(b.program, {"7", "3", "64", "base", "COMPUTE"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, std::string(b.banner) + "main steps: COMPUTE\n" + b.driver + ": steps: COMPUTE\n");
        EXPECT_EQ(r.err, "runComputation(): ERROR: File divfile.res doesn't exist\n");
        EXPECT_TRUE(filesIn(dir.path()).empty());
    }
}

// Each case spoils one thing in q, g or the divisor file and names the message it must give. The
// file holds a count, then the divisors of q - 1 in rising order, ending with q - 1 itself. For q
// = 7, g = 3 is good because its powers 3, 2, 6, 4, 5, 1 run through all residues, while 2^3 = 8 =
// 1 mod 7 rules out g = 2. The file for q = 9 announces 6 divisors but lists 4, yet the complaint
// expected is the one about q.
TEST(CommandLine, RefusedInputCreatesNoFile)
{
    const struct {
        std::vector<std::string> args;
        const char* divfile;
        const char* message;
    } cases[] = {
        {{"0", "3"}, divfile7, "runComputation(): q = 0 is not an odd prime"},
        {{"9", "2"}, "6\n1\n2\n4\n8\n", "runComputation(): q = 9 is not an odd prime"},
        {{"7", "2"}, divfile7, "runComputation(): g = 2 is not a primitive root modulo 7"},
        {{"7", "0"}, divfile7, "runComputation(): g = 0 is not a primitive root modulo 7"},
        {{"7", "3"}, "", "runComputation(): the divisor list of \"divfile.res\" is empty"},
        {{"7", "3"}, "3\n1\n2\n6\n", "divisor 6 of \"divfile.res\" is even but its half 3 is not in the list"},
        {{"7", "3"}, "4\n1\n3\n2\n6\n", "is not above the one before it"},
        {{"7", "3"}, "3\n1\n2\n3\n", "ends with 3, not with q - 1 = 6"},
        {{"7", "3"}, "9\n1\n2\n3\n6\n", "announces 9 divisors but q - 1 = 6 has only 4"},
    };
    for (const Build& b : builds) {
        for (const auto& c : cases) {
            ScratchDir dir;
            writeFile("divfile.res", c.divfile);
            std::vector<std::string> args = c.args;
            // The cases give only q and g; the other three arguments are the same for each, so
            // {"7", "2"} becomes 7 2 64 base COMPUTE. The copy is needed because the cases are
            // const and serve again for the next build.
            args.insert(args.end(), {"64", "base", "COMPUTE"});
            const RunResult r = runProgram(b.program, args);
            EXPECT_EQ(r.status, 1) << c.message;
            // A substring is enough here, since some cases give only the telling part of the
            // message, without the function name before it.
            EXPECT_THAT(r.err, HasSubstr(c.message));
            // The divisor file written above must be the only one left: a refusal has to leave
            // neither a lock nor an array file behind.
            EXPECT_THAT(filesIn(dir.path()), ::testing::ElementsAre("divfile.res")) << c.message;
        }
    }
}

TEST(CommandLine, ARunPrintsItsFrameInOrder)
{
    for (const Build& b : builds) {
        ScratchDir dir;
        writeFile("divfile.res", divfile7);
        const RunResult r = runProgram(b.program, {"7", "3", "64", "base", "COMPUTE"});
        // The marks below mean nothing for a failed run, so the test stops here and shows what the
        // program wrote to standard error.
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> marks;
        marks.push_back(b.banner);
        marks.push_back("main steps: COMPUTE\n");
        marks.push_back(std::string(b.driver) + ": steps: COMPUTE\n");
        marks.push_back("\n ******  DIVISORS \n");
        marks.push_back("COMPUTE ODD\n");
        marks.push_back("COMPUTE EVEN\n");
        marks.push_back("TOTAL TIME\n");
        // Each search starts where the previous mark ended. A mark printed too early is therefore
        // not found, and one piece of output cannot serve for two marks. Other text may stand
        // between the marks.
        size_t at = 0;
        for (const auto& m : marks) {
            const size_t found = r.out.find(m, at);
            ASSERT_NE(found, std::string::npos) << m;
            at = found + m.size();
        }
        // The report of TOTAL TIME is the last thing printed.
        EXPECT_THAT(r.out.substr(r.out.rfind("TOTAL TIME\n")),
                    ::testing::MatchesRegex("TOTAL TIME\n[0-9.]+ min\\. [0-9.]+ sec\\. [0-9.]+ millisec\\. \n\n"));
        // The search above would accept text before the banner or between it and the main steps
        // line; this check rules out both.
        EXPECT_TRUE(r.out.starts_with(std::string(b.banner) + "main steps: COMPUTE\n"));
    }
}

TEST(CommandLine, ARunThatEndsEarlyReportsItsTimeAndFails)
{
    // No file can be made under a base name whose directory does not exist:
    // the run ends at its lock, the first file it makes, prints its total
    // time, and says so in its status.
    for (const Build& b : builds) {
        ScratchDir dir;
        // A valid divisor file with a good q and g gets the run past the input checks, so that the
        // base name is all that can stop it.
        writeFile("divfile.res", divfile7);
        const RunResult r = runProgram(b.program, {"7", "3", "64", "no-such-dir/base", "COMPUTE"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "runComputation(): can't open the lock no-such-dir/base.lock: No such file or directory. Giving up\n");
        // The steps were accepted but none may have begun. The steps lines do contain "COMPUTE",
        // so the test looks for the heading of the odd half instead.
        EXPECT_THAT(r.out, ::testing::Not(HasSubstr("COMPUTE ODD")));
        // These are the closing characters of print_time's report, so nothing may be printed after
        // the total time, even when the run fails.
        EXPECT_THAT(r.out, ::testing::EndsWith(" millisec. \n\n"));
        EXPECT_THAT(r.out, HasSubstr("TOTAL TIME\n"));
        EXPECT_THAT(filesIn(dir.path()), ::testing::ElementsAre("divfile.res"));
    }
}
