// The programs over MPI against the plain programs' memory mode: the same
// records, companions, csv and report for every rank count, and every
// rank ending with status 1 and a message when the run cannot go on.
// The ranks run on this machine under mpiexec (MPIEXEC_BIN), as many as
// asked for (--oversubscribe), on two threads each.
#include "support/builds.h"
#include "support/environment.h"
#include "support/primes.h"
#include "support/scratch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <initializer_list>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using ::testing::HasSubstr;

namespace {

// Each build's MPI program, by the build's name.
const char* spreadProgram(const Build& b)
{
    static const std::map<std::string, const char*> programs = {{"quad", RUNSTEPS_QUAD_MPI_BIN},
                                                                {"ext", RUNSTEPS_EXT_MPI_BIN}};
    return programs.at(b.name);
}

std::vector<std::string> arguments(const Build& b, const Prime& p, const std::string& steps)
{
    return {std::to_string(p.q), std::to_string(p.g), b.precision, "t", steps};
}

RunResult plainRun(const Build& b, const Prime& p, const std::string& dir, const std::string& steps)
{
    ScopedVariable v("RUNSTEPS_ARRAYS", "memory");
    return runProgram(b.program, arguments(b, p, steps), dir);
}

// wrap: a command line that each rank runs before the program, with the
// program and its arguments after it (a shell that limits one rank).
RunResult spreadRun(const Build& b, const Prime& p, const std::string& dir, int ranks, const std::string& steps,
                    const std::vector<std::string>& wrap = {})
{
    // CI runs as root, which OpenMPI refuses unless told otherwise; the
    // ranks talk through shared memory, and OpenMPI's own connections stay
    // on the loopback interface.
    const ScopedVariable root("OMPI_ALLOW_RUN_AS_ROOT", "1"), confirm("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1");
    const ScopedVariable btl("OMPI_MCA_btl", "self,vader"), oob("OMPI_MCA_oob_tcp_if_include", "lo"),
        tcp("OMPI_MCA_btl_tcp_if_include", "lo");
    // Under the sanitizers: OpenMPI's components leak at exit, from code
    // that LeakSanitizer can neither unwind nor name for a suppression.
    const ScopedVariable leaks("LSAN_OPTIONS", "detect_leaks=0");
    // Unbound: left alone, Open MPI binds each of one or two ranks to one
    // core, and their two threads take turns on it.
    std::vector<std::string> args = {"--oversubscribe", "--bind-to", "none", "-np", std::to_string(ranks)};
    args.insert(args.end(), wrap.begin(), wrap.end());
    args.push_back(spreadProgram(b));
    for (const std::string& a : arguments(b, p, steps)) args.push_back(a);
    return runProgram(MPIEXEC_BIN, args, dir);
}

// The report and what the stages print, without their times (and the
// whole transform's plan, which a spread run has none of).
std::string withoutTimes(const std::string& out)
{
    std::istringstream in(out);
    std::string kept, line;
    const std::regex time(R"(min\. .* sec\.|time \(seconds\)|^Plan generation)");
    while (std::getline(in, line))
        if (!line.empty() && !std::regex_search(line, time)) kept += line + "\n";
    return kept;
}

// The results file's numbers: everything but the run's own setting
// (threads, host, version, program) and times.
nlohmann::json numbers(const std::string& file)
{
    nlohmann::json j = nlohmann::json::parse(readFile(file));
    for (const char* key : {"program", "version", "host", "threads", "stage_times", "processor_seconds", "real"})
        j.erase(key);
    return j;
}

const std::string oddRecord = "t-oddresult";

// The spread run in dir against the plain run in plain: the records,
// companions and csv to the byte, the report and the results file's
// numbers.
void expectSameAsPlain(const Prime& p, const RunResult& one, const std::string& plain, const RunResult& r,
                       const std::string& dir)
{
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(withoutTimes(r.out), withoutTimes(one.out));
    const std::string csv = "gammaKrResults-" + std::to_string(p.q) + ".csv";
    for (const std::string& name : {oddRecord, std::string("t-evenresult"), std::string("t-oddresult.aux"),
                                    std::string("t-evenresult.aux"), csv}) {
        ASSERT_TRUE(fileExists(dir + "/" + name)) << name;
        EXPECT_EQ(readFile(dir + "/" + name), readFile(plain + "/" + name)) << name;
    }
    EXPECT_EQ(numbers(dir + "/t-results.json"), numbers(plain + "/t-results.json"));
}

// Each prime in each build, on each of the rank counts, against the plain
// memory mode.
void expectSameForRankCounts(const Prime& p, std::initializer_list<int> rankCounts)
{
    ScratchDir scratch;
    ScopedVariable threads("RUNSTEPS_THREADS", "2");
    int k = 0;
    for (const Build& b : builds) {
        const std::string plain = makeDir(scratch, std::to_string(k++), p);
        const RunResult one = plainRun(b, p, plain, "COMPUTE");
        ASSERT_EQ(one.status, 0) << one.err;
        for (int ranks : rankCounts) {
            SCOPED_TRACE(std::string(b.name) + " q=" + std::to_string(p.q) + " ranks=" + std::to_string(ranks));
            const std::string dir = makeDir(scratch, std::to_string(k++), p);
            expectSameAsPlain(p, one, plain, spreadRun(b, p, dir, ranks, "COMPUTE"), dir);
        }
    }
}

// n = 50001 = 21 x 2381 splits; at 1, 2, 3 and 4 ranks the records,
// companions and csv are the plain memory mode's to the byte, and so
// are the report and the results file's numbers.
TEST(SpreadRun, SameResultsAsOneProcessForEveryRankCount) { expectSameForRankCounts(q100003, {1, 2, 3, 4}); }

// Divisors of q - 1 and least primitive roots from PARI/GP (divisors(q-1),
// znprimroot(q)).
const Prime q1019{1019, 2, {1, 2, 509, 1018}};
const Prime q10091{10091, 2, {1, 2, 5, 10, 1009, 2018, 5045, 10090}};
const Prime q262271{262271, 7, {1, 2, 5, 10, 26227, 52454, 131135, 262270}};

// n without a split, whose one row lies whole on one rank while the others
// hold columns of one element: 504 = 2^3 3^2 7 and the prime 509, shorter
// than the shortest split (the plain program's transform of the whole
// length: FFTW's plan, or one short transform where that plan would take
// Bluestein's algorithm), and 5045 = 5 1009 (one short transform).  Every
// rank count gives the plain memory mode's bits.
TEST(SpreadRun, OneRowOnOneRankForEveryRankCount)
{
    for (const Prime* p : {&q1009, &q1019, &q10091}) expectSameForRankCounts(*p, {1, 2, 3, 4});
}

// n = 131135 = 5 26227: five rows of the prime 26227, each a short
// transform, the columns of length 5 in the one process's batches.  Over
// 4 ranks one rank holds no row (three leading rows of either pairing),
// over 2 and 3 each holds one to three.
TEST(SpreadRun, RowsOfAPrimeForEveryRankCount) { expectSameForRankCounts(q262271, {1, 2, 3, 4}); }

// Divisors of q - 1 and least primitive roots from PARI/GP (divisors(q-1),
// znprimroot(q)); n - 1 and p - 1 factored by factor().
const Prime q274403{274403, 2, {1, 2, 137201, 274402}};
const Prime q2625011{2625011, 2, {1, 2, 5, 10, 262501, 525002, 1312505, 2625010}};

// Rows too long for one rank (here above 4096 elements instead of 2^24),
// each spread over all the ranks through Rader's transform over the
// ranks: the prime n = 137201 (137200 = 2^4 5^2 7^3), one row; and
// n = 1312505 = 5 262501 (262500 = 2^2 3 5^5 7), five rows, long enough
// for the transform's errors to be measured on a chirp, each row's sums
// gathered from every rank.  The plain memory mode's bits at each rank
// count.
TEST(SpreadRun, RowsSpreadOverEveryRank)
{
    ScopedVariable longest("RUNSTEPS_TEST_LONGEST_WHOLE_ROW", "4096");
    expectSameForRankCounts(q274403, {2, 3, 4});
    expectSameForRankCounts(q2625011, {2, 4});
}

// What cannot run over ranks is refused before any work, on every rank:
// steps that read stored arrays, and the files mode.
TEST(SpreadRun, StoredArraysAreRefused)
{
    ScratchDir scratch;
    struct Refusal {
        const char* steps;
        const char* arrays;  // RUNSTEPS_ARRAYS, or nullptr for unset
        const char* message;
    };
    const Refusal refusals[] = {
        {"ALL", nullptr, "need stored arrays"},
        {"ODDRESULT,FFTLGODD,FFTAK", "memory", "reads a stored sequence"},
        {"COMPUTE", "files", "keeps its arrays in memory only"},
    };
    int k = 0;
    for (const Build& b : builds)
        for (const Refusal& f : refusals) {
            SCOPED_TRACE(std::string(b.name) + " " + f.steps);
            ScopedVariable v("RUNSTEPS_ARRAYS", f.arrays);
            const std::string dir = makeDir(scratch, std::to_string(k++), q100003);
            const RunResult r = spreadRun(b, q100003, dir, 2, f.steps);
            EXPECT_EQ(r.status, 1);
            EXPECT_THAT(r.err, HasSubstr(f.message));
            EXPECT_FALSE(fileExists(dir + "/" + oddRecord));
            EXPECT_FALSE(fileExists(dir + "/t-results.json"));
        }
}

// A rank that fails in the middle of a half (RUNSTEPS_TEST_FAILING_RANK,
// read for these tests: that rank cannot make its share of the sequences)
// ends every rank with status 1 and a message that names it, and no record
// is written.
TEST(SpreadRun, AFailingRankEndsEveryRank)
{
    ScratchDir scratch;
    ScopedVariable failing("RUNSTEPS_TEST_FAILING_RANK", "1");
    int k = 0;
    for (const Build& b : builds) {
        SCOPED_TRACE(b.name);
        const std::string dir = makeDir(scratch, std::to_string(k++), q100003);
        const RunResult r = spreadRun(b, q100003, dir, 3, "COMPUTE");
        EXPECT_EQ(r.status, 1);
        EXPECT_THAT(r.err, HasSubstr("rank 1 of 3: cannot make its share of the sequences"));
        EXPECT_THAT(r.err, HasSubstr("rank 0 of 3 stops: rank 1 failed"));
        EXPECT_THAT(r.err, HasSubstr("rank 2 of 3 stops: rank 1 failed"));
        EXPECT_FALSE(fileExists(dir + "/" + oddRecord));
        EXPECT_FALSE(fileExists(dir + "/t-evenresult"));
        EXPECT_FALSE(fileExists(dir + "/t-results.json"));
    }
}

// A rank whose machine leaves it less memory than its share needs (here
// rank 1 under ulimit -v, 250 MB of address space of which MPI takes
// most) is refused before any work: every rank ends with status 1, rank 1
// says what it needs and what it has, and no record is made.
TEST(SpreadRun, ARankWithoutEnoughMemoryIsRefusedUpFront)
{
    ScratchDir scratch;
    const std::vector<std::string> limitRankOne = {
        "/bin/sh", "-c", "if [ \"$OMPI_COMM_WORLD_RANK\" = 1 ]; then ulimit -v 250000; fi; exec \"$0\" \"$@\""};
    int k = 0;
    for (const Build& b : builds) {
        SCOPED_TRACE(b.name);
        const std::string dir = makeDir(scratch, std::to_string(k++), q100003);
        const RunResult r = spreadRun(b, q100003, dir, 2, "COMPUTE", limitRankOne);
        // AddressSanitizer reserves terabytes of address space for its
        // shadow memory: a sanitized program cannot start under such a limit.
        if (r.err.find("ReserveShadowMemoryRange") != std::string::npos)
            GTEST_SKIP() << "no address-space limit under AddressSanitizer";
        EXPECT_EQ(r.status, 1);
        EXPECT_THAT(r.err, HasSubstr("rank 1 of 2 needs"));
        EXPECT_THAT(r.err, HasSubstr("RLIMIT_AS"));
        EXPECT_THAT(r.err, HasSubstr("rank 0 of 2 stops: rank 1 failed"));
        EXPECT_FALSE(fileExists(dir + "/" + oddRecord));
        EXPECT_FALSE(fileExists(dir + "/t-results.json"));
    }
}

}  // namespace
