// A run killed (SIGKILL, which nothing can catch) at each open and rename
// of the files that carry its results: the record files and their
// companions, the manifest, the per-prime file and the results file.
// What follows (the other half of the split run, the killed half again, a
// report) must print the uninterrupted run's report or end with status 1:
// never another report with status 0.  The kill is strace's fault
// injection on the first system call that names the file; where strace is
// missing the test says so and is skipped.
#include "support/builds.h"
#include "support/report_text.h"
#include "support/scratch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string oddSteps = "ODDRESULT,MKLGODD,FFTLGODD,MKAK,FFTAK";
const std::string evenSteps = "EVENRESULT,MKS,FFTS,MKLGEVEN,FFTLGEVEN";
const char* const divfile7 = "4\n1\n2\n3\n6\n";

RunResult runHalf(const Build& b, const std::string& dir, const std::string& steps)
{
    return runProgram(b.program, {"7", "3", "64", "t", steps}, dir);
}

struct Kill {
    const char* what;
    bool evenHalf;      // the half killed: the second (even, which reports) or the first (odd)
    std::string calls;  // the system calls to kill at
    std::string path;   // the file whose first such call is killed ("": the when-th call of any)
    int when = 1;
};

// strace's options for the traced program's environment: under the
// sanitizers' build, whose leak check cannot work under ptrace (it would
// fail every traced run), that check is off; everything else stays.
std::vector<std::string> tracedEnvironment()
{
    const char* asan = std::getenv("ASAN_OPTIONS");
    if (!asan) return {};
    return {"-E", std::string("ASAN_OPTIONS=") + asan + ":detect_leaks=0"};
}

// The half run under strace, killed at the kill's system call.
RunResult killedAt(const Build& b, const std::string& dir, const std::string& steps, const Kill& k)
{
    std::vector<std::string> args = {"-f", "-qq", "-o", "/dev/null"};
    for (const std::string& e : tracedEnvironment()) args.push_back(e);
    if (!k.path.empty()) args.insert(args.end(), {"-P", k.path});
    args.insert(args.end(), {"-e", "trace=" + k.calls, "-e",
                             "inject=" + k.calls + ":signal=KILL:when=" + std::to_string(k.when), b.program, "7",
                             "3", "64", "t", steps});
    return runProgram("/usr/bin/strace", args, dir);
}

// Which call of the second half's run to the system calls of the trace's
// lines that name text, counted from 1: the per-prime file and the results
// file are written under names of their own (the process number, a random
// tail), so the kill counts calls instead, as a traced run of the same
// steps in the same state made them.  strace counts each thread's calls
// apart; only the main thread's, whose number is the process's (the first
// line's), are counted, since the order of the others' varies.  0 when
// none names it.
int callNumber(const std::string& trace, const std::string& calls, const std::string& text)
{
    std::istringstream in(trace);
    int number = 0;
    std::string main;
    for (std::string line; std::getline(in, line);) {
        // "<pid> <call>(...": the call's name after the thread's number.
        const std::string pid = line.substr(0, line.find(' '));
        if (main.empty()) main = pid;
        if (pid != main) continue;
        const std::size_t from = line.find_first_not_of(' ', line.find(' ')), to = line.find('(');
        if (from == std::string::npos || to == std::string::npos || to < from) continue;
        const std::string call = line.substr(from, to - from);
        if (("," + calls + ",").find("," + call + ",") == std::string::npos) continue;
        ++number;
        if (line.find(text) != std::string::npos) return number;
    }
    return 0;
}

const std::string opens = "openat";
const std::string renames = "rename,renameat,renameat2";

}  // namespace

TEST(CrashWindow, AKilledRunLeavesTheUninterruptedReportOrAFailure)
{
    if (!fs::exists("/usr/bin/strace")) GTEST_SKIP() << "strace is missing (scripts/setup installs it)";
    const std::vector<Kill> kills = {
        {"odd companion opened", false, opens, "t-oddresult.aux.tmp"},
        // strace matches a rename by the name it renames.
        {"odd companion renamed", false, renames, "t-oddresult.aux.tmp"},
        {"odd record opened", false, opens, "t-oddresult.tmp"},
        {"odd record renamed", false, renames, "t-oddresult.tmp"},
        {"manifest opened", false, opens, "t.manifest.tmp"},
        {"manifest renamed", false, renames, "t.manifest.tmp"},
        {"even companion opened", true, opens, "t-evenresult.aux.tmp"},
        {"even companion renamed", true, renames, "t-evenresult.aux.tmp"},
        {"even record opened", true, opens, "t-evenresult.tmp"},
        {"even record renamed", true, renames, "t-evenresult.tmp"},
        {"results file written", true, "fdatasync", ""},
    };
    for (const Build& b : builds) {
        ScratchDir reference;
        writeFile(reference.path() + "/divfile.res", divfile7);
        ASSERT_EQ(runHalf(b, reference.path(), oddSteps).status, 0);
        const std::string trace = reference.path() + "/renames.txt";
        std::vector<std::string> traced = {"-f", "-qq", "-o", trace, "-e", "trace=" + opens + "," + renames};
        for (const std::string& e : tracedEnvironment()) traced.push_back(e);
        traced.insert(traced.end(), {b.program, "7", "3", "64", "t", evenSteps});
        const RunResult whole = runProgram("/usr/bin/strace", traced, reference.path());
        ASSERT_EQ(whole.status, 0) << whole.err;
        const std::string expected = reportOf(whole.out);
        ASSERT_FALSE(expected.empty());
        std::vector<Kill> all = kills;
        const std::string calls = readFile(trace);
        for (const auto& [what, call, text] :
             {std::tuple{"per-prime file opened", opens, "\"gammaKrResults-7.csv."},
              std::tuple{"per-prime file renamed", renames, ", \"gammaKrResults-7.csv\")"},
              std::tuple{"results file opened", opens, "\"t-results.json."},
              std::tuple{"results file renamed", renames, ", \"t-results.json\")"}}) {
            const int number = callNumber(calls, call, text);
            ASSERT_GT(number, 0) << what;
            all.push_back({what, true, call, "", number});
        }

        for (const Kill& k : all) {
            SCOPED_TRACE(std::string(b.name) + ": killed at " + k.what);
            ScratchDir scratch;
            const std::string dir = scratch.path();
            writeFile(dir + "/divfile.res", divfile7);
            const std::string& killedSteps = k.evenHalf ? evenSteps : oddSteps;
            const std::string& otherSteps = k.evenHalf ? oddSteps : evenSteps;
            if (k.evenHalf) {
                ASSERT_EQ(runHalf(b, dir, otherSteps).status, 0);
            }
            const RunResult killed = killedAt(b, dir, killedSteps, k);
            // strace passes its child's SIGKILL on to itself; a run that
            // ended (status 0 or 1) never reached the kill point.
            ASSERT_EQ(killed.status, -1) << "the kill point was not reached\n" << killed.err;

            // Then, as a user would go on: the other half (when the killed
            // one came first), the killed half again, a report.
            std::vector<std::string> after;
            if (!k.evenHalf) after.push_back(otherSteps);
            after.insert(after.end(), {killedSteps, "REPORT"});
            bool reported = false, failed = false;
            for (const std::string& steps : after) {
                const RunResult r = runHalf(b, dir, steps);
                ASSERT_NE(r.status, -1) << steps << " ended by a signal";
                ASSERT_TRUE(r.status == 0 || r.status == 1) << steps << ": " << r.status;
                if (r.status == 1) {
                    EXPECT_FALSE(r.err.empty()) << steps;
                    failed = true;
                    continue;
                }
                const std::string report = reportOf(r.out);
                if (report.empty()) continue;  // the first half, waiting for the other
                EXPECT_EQ(report, expected) << steps;
                reported = true;
            }
            EXPECT_TRUE(reported || failed);
        }
    }
}
