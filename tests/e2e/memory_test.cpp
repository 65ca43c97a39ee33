// The memory mode (RUNSTEPS_ARRAYS=memory): the same records, csv and
// report as the files mode at the same prime, to the byte, and no array
// file; the steps that would read stored arrays refused before any work;
// a value of the variable other than memory or files refused.
#include "support/builds.h"
#include "support/environment.h"
#include "support/primes.h"
#include "support/scratch.h"
#include "support/threads_variable.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using ::testing::HasSubstr;

namespace fs = std::filesystem;

namespace {

RunResult run(const Build& b, const Prime& p, const std::string& dir, const std::string& steps, const char* arrays)
{
    ScopedVariable v("RUNSTEPS_ARRAYS", arrays);
    return runProgram(b.program, {std::to_string(p.q), std::to_string(p.g), b.precision, "t", steps}, dir);
}

// Standard output without what differs between the modes by design: the
// timing lines, and the names of the array files as they are written.
std::string withoutTimesAndFiles(const std::string& out, const Build& b)
{
    std::istringstream in(out);
    std::string kept, line;
    const std::regex time(R"(min\. .* sec\.|time \(seconds\))");
    while (std::getline(in, line)) {
        if (std::regex_search(line, time) || line.empty()) continue;
        if (line.size() > 3 && line.compare(line.size() - 3, 3, b.ext) == 0) continue;
        kept += line + "\n";
    }
    return kept;
}

// The names of the array files in dir (either build's extension).
std::vector<std::string> arrayFiles(const std::string& dir)
{
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string ext = e.path().extension().string();
        if (ext == ".ld" || ext == ".qd") found.push_back(e.path().filename().string());
    }
    return found;
}

const char* const oddSplit = "ODDRESULT,MKLGODD,MKAK,FFTLGODD,FFTAK";
const char* const evenSplit = "EVENRESULT,MKS,MKLGEVEN,FFTS,FFTLGEVEN";

// One run or one split run (its two halves one after the other) in each
// mode: the same standard output but for times and file names, the same
// record files, companions and csv byte for byte, and no array file in
// the memory mode.
struct Case {
    const Prime* prime;
    std::vector<std::string> runs;
};

void expectSameResultsAsFiles(const Build& b, const Case& c, const ScratchDir& scratch, const std::string& tag)
{
    SCOPED_TRACE(std::string(b.name) + " q=" + std::to_string(c.prime->q) + " " + c.runs[0]);
    const std::string files = makeDir(scratch, "f" + tag, *c.prime);
    const std::string memory = makeDir(scratch, "m" + tag, *c.prime);
    for (const std::string& steps : c.runs) {
        const RunResult f = run(b, *c.prime, files, steps, "files");
        const RunResult m = run(b, *c.prime, memory, steps, "memory");
        ASSERT_EQ(f.status, 0) << f.err;
        ASSERT_EQ(m.status, 0) << m.err;
        EXPECT_EQ(withoutTimesAndFiles(m.out, b), withoutTimesAndFiles(f.out, b));
        EXPECT_EQ(m.err, f.err);
    }
    const std::string csv = "gammaKrResults-" + std::to_string(c.prime->q) + ".csv";
    for (const std::string& name :
         {std::string("t-oddresult"), std::string("t-evenresult"), std::string("t-oddresult.aux"),
          std::string("t-evenresult.aux"), csv}) {
        ASSERT_TRUE(fileExists(memory + "/" + name)) << name;
        EXPECT_EQ(readFile(memory + "/" + name), readFile(files + "/" + name)) << name;
    }
    EXPECT_FALSE(arrayFiles(files).empty());
    EXPECT_THAT(arrayFiles(memory), ::testing::IsEmpty());
    // The results file says where the run kept its arrays.
    EXPECT_EQ(nlohmann::json::parse(readFile(files + "/t-results.json"))["arrays"], "files");
    EXPECT_EQ(nlohmann::json::parse(readFile(memory + "/t-results.json"))["arrays"], "memory");
}

TEST(MemoryMode, SameResultsAsFilesAndNoArrayFile)
{
    const Case cases[] = {
        {&q1009, {"COMPUTE"}},
        {&q100003, {"COMPUTE"}},
        {&q100003, {oddSplit, evenSplit}},
        {&q1009, {evenSplit, oddSplit}},
    };
    ScratchDir scratch;
    int k = 0;
    for (const Build& b : builds)
        for (const Case& c : cases) expectSameResultsAsFiles(b, c, scratch, std::to_string(k++));
}

// q = 2100257, the least prime whose n = 1050128 = 16 * 65633 splits with
// a prime long side above 2^16 whose p - 1 = 65632 = 2^5 7 293 has a prime
// factor beyond the short transforms' kernels: the rows go through Rader's
// algorithm with a split convolution of 65632, in either mode, and the
// two give the same bits.  (Divisors of q - 1 and the least primitive root
// from PARI/GP: divisors(2100256), znprimroot(2100257) = 3; the least such
// prime by a search over the primes above 10^6 with the split's rule.)
const Prime q2100257{2100257, 3, {1, 2, 4, 8, 16, 32, 65633, 131266, 262532, 525064, 1050128, 2100256}};

TEST(MemoryMode, SameResultsAsFilesWhereTheLongSideIsAPrimeRow)
{
    ScratchDir scratch;
    // Every thread works on each long row: four of them keep the binary128
    // runs short.
    const ThreadsVariable threads("4");
    for (const Build& b : builds) expectSameResultsAsFiles(b, {&q2100257, {"COMPUTE"}}, scratch, b.name);
}

// Steps that read what an earlier run stored cannot run in memory: each is
// refused before any work (no file beside divfile.res appears), with a
// message that names the mode.
TEST(MemoryMode, StepsThatReadStoredArraysAreRefused)
{
    const char* const refused[] = {
        "ALL",                                    // the inverses and norms
        "COMPUTE,INV",                            // an inverse
        "COMPUTE,SNORM",                          // a norm
        "ODDRESULT",                              // the stored transforms
        "ODDRESULT,FFTLGODD,FFTAK",               // the stored sequences
        "EVENRESULT,MKS,MKLGEVEN,FFTS",           // LGeven's stored transform
        "COMPUTE,ILGEVEN",
    };
    ScratchDir scratch;
    int k = 0;
    for (const Build& b : builds)
        for (const char* steps : refused) {
            SCOPED_TRACE(std::string(b.name) + " " + steps);
            const std::string dir = makeDir(scratch, std::to_string(k++) + "r", q1009);
            const RunResult r = run(b, q1009, dir, steps, "memory");
            EXPECT_EQ(r.status, 1);
            EXPECT_THAT(r.err, HasSubstr("RUNSTEPS_ARRAYS=memory"));
            std::vector<std::string> there;
            for (const auto& e : fs::directory_iterator(dir)) there.push_back(e.path().filename().string());
            EXPECT_THAT(there, ::testing::ElementsAre("divfile.res"));
        }
}

// Anything but memory or files is refused, before any file is touched.
TEST(MemoryMode, OtherValuesOfTheVariableAreRefused)
{
    ScratchDir scratch;
    int k = 0;
    for (const Build& b : builds)
        for (const char* value : {"", "disk", "Memory", "memory ", "file"}) {
            SCOPED_TRACE(std::string(b.name) + " \"" + value + "\"");
            const std::string dir = makeDir(scratch, std::to_string(k++) + "v", q1009);
            const RunResult r = run(b, q1009, dir, "COMPUTE", value);
            EXPECT_EQ(r.status, 1);
            EXPECT_THAT(r.err, HasSubstr(std::string("RUNSTEPS_ARRAYS=\"") + value + "\""));
            EXPECT_FALSE(fileExists(dir + "/t.lock"));
        }
}

}  // namespace

namespace {

// The figure of "NAME X.XX GB" in text, or -1.
double gigabytesAfter(const std::string& text, const std::string& name)
{
    const std::regex figure(name + R"( ([0-9]+\.[0-9]+) GB)");
    std::smatch m;
    return std::regex_search(text, m, figure) ? std::stod(m[1]) : -1;
}

}  // namespace

// Under an address-space limit (ulimit -v) below what the run needs, it is
// refused before the first stage, with both figures, and makes no array
// file.  q = 10000019 (n = 5000009, 160 MB an array): the memory mode needs
// about 0.17 GB, the files mode about 0.34 GB; 150 MB of address space
// holds the program but neither.
TEST(MemoryMode, ARunThatCannotFitIsRefusedUpFront)
{
    ScratchDir scratch;
    const std::string q = "10000019";
    const RunResult prep = runProgram(RUNSTEPS_PREP_BIN, {q}, scratch.path());
    ASSERT_EQ(prep.status, 0) << prep.err;
    std::string g = prep.out;
    while (!g.empty() && (g.back() == '\n' || g.back() == ' ')) g.pop_back();
    for (const Build& b : builds)
        for (const char* mode : {"memory", "files"}) {
            SCOPED_TRACE(std::string(b.name) + " " + mode);
            ScopedVariable v("RUNSTEPS_ARRAYS", mode);
            const RunResult r = runProgram("/bin/sh",
                                           {"-c", "ulimit -v 150000 && exec \"$0\" \"$@\"", b.program, q, g,
                                            b.precision, "t", "COMPUTE"},
                                           scratch.path());
            // AddressSanitizer reserves terabytes of address space for its
            // shadow memory: a sanitized program cannot start under such a limit.
            if (r.err.find("ReserveShadowMemoryRange") != std::string::npos)
                GTEST_SKIP() << "no address-space limit under AddressSanitizer";
            EXPECT_EQ(r.status, 1);
            const double need = gigabytesAfter(r.err, "needs"), have = gigabytesAfter(r.err, "leaves it");
            EXPECT_GT(need, 0.15) << r.err;
            EXPECT_GE(have, 0.0) << r.err;
            EXPECT_LT(have, need) << r.err;
            EXPECT_THAT(r.err, HasSubstr("RLIMIT_AS"));
            EXPECT_THAT(arrayFiles(scratch.path()), ::testing::IsEmpty());
        }
}
