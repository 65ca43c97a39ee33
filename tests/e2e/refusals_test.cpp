// Every run either gives its results and exits 0, or says on standard
// error what is wrong and exits 1: for each bad input and each fault, in
// both builds, the exit status (never a signal), the message, and that no
// file appears or changes where none is due.
#include "support/builds.h"
#include "support/report_text.h"
#include "support/scratch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using ::testing::HasSubstr;

namespace fs = std::filesystem;

namespace {


// Every divisor of m, ascending, by trial division: the file runsteps-prep
// would write.
std::string divfileOf(long q)
{
    std::vector<long> d;
    for (long k = 1; k <= q - 1; ++k)
        if ((q - 1) % k == 0) d.push_back(k);
    std::string t = std::to_string(d.size()) + "\n";
    for (long k : d) t += std::to_string(k) + "\n";
    return t;
}

// Every file under dir with its content, by path relative to dir.
using Snapshot = std::map<std::string, std::string>;
Snapshot snapshot(const std::string& dir)
{
    Snapshot s;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        const std::string rel = fs::relative(e.path(), dir).string();
        s[rel] = e.is_regular_file() ? readFile(e.path().string()) : "<dir>";
    }
    return s;
}

// The names that are new, changed or gone between two snapshots.
std::set<std::string> changes(const Snapshot& before, const Snapshot& after)
{
    std::set<std::string> c;
    for (const auto& [name, text] : after) {
        const auto it = before.find(name);
        if (it == before.end() || it->second != text) c.insert(name);
    }
    for (const auto& [name, text] : before)
        if (!after.count(name)) c.insert(name);
    return c;
}

// The scratch layout: the run works in <scratch>/run, so that its
// "../negativeEK.txt" is inside the snapshot too.
struct Fixture {
    const Build& b;
    std::string root, dir;
    long q = 7, g = 3;

    std::string file(const std::string& suffix) const { return dir + "/t" + suffix; }
    std::string array(const std::string& name) const { return file(name + b.ext); }
    RunResult run(const std::vector<std::string>& args) const { return runProgram(b.program, args, dir); }
    RunResult run(const std::string& steps) const
    {
        return run({std::to_string(q), std::to_string(g), "64", "t", steps});
    }
    // A complete COMPUTE run to take up.
    void compute() const { ASSERT_EQ(run("COMPUTE").status, 0); }
};

using Setup = std::function<void(Fixture&)>;

struct Case {
    const char* what;
    Setup setup;                    // before the snapshot
    std::vector<std::string> args;  // empty: q g 64 t steps
    const char* steps;
    // The exit status, and the status in a build that works at its own
    // precision whatever number it is given.
    int status, statusForcedPrecision;
    std::string message;            // on standard error ("" : none is checked)
    std::set<std::string> mayChange;  // files the run may make or change
};

void fresh(Fixture&) {}
void computed(Fixture& f) { f.compute(); }

// Replaces the first occurrence of from by to in a file.
void edit(const std::string& path, const std::string& from, const std::string& to)
{
    std::string t = readFile(path);
    const std::size_t at = t.find(from);
    ASSERT_NE(at, std::string::npos) << from << " in " << path;
    t.replace(at, from.size(), to);
    writeFile(path, t);
}

const std::string longBase(240, 'b');

// Makes path a symbolic link to a file beside the run's folder, which the
// snapshot covers: a run that wrote through the link would change it.
void linkOutside(const Fixture& f, const std::string& path)
{
    writeFile(f.root + "/outside", "keep me\n");
    fs::create_symlink("../outside", path);
}

// The files a run of q = 7 writes under the base name t; the report of a
// later run replaces the per-prime file and may add nothing else.
const std::set<std::string> report = {"run/gammaKrResults-7.csv", "run/t-results.json"};

std::set<std::string> plus(std::set<std::string> a, const std::set<std::string>& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

// Applies to one build's extension.
std::string arr(const Build& b, const std::string& name) { return "run/t" + name + b.ext; }

}  // namespace

TEST(Refusals, EveryCaseEndsWithAMessageOrARightResult)
{
    const std::string keywordList =
        "name no step; the steps are ALL, COMPUTE, ODDRESULT, MKLGODD, FFTLGODD, MKAK, FFTAK, EVENRESULT, MKS, "
        "FFTS, MKLGEVEN, FFTLGEVEN, INV, ILGODD, IAK, IS, ILGEVEN, NORMS, SNORM, AKNORM, LGODDNORM, LGEVENNORM, REPORT. "
        "Giving up\n";
    const std::vector<Case> cases = {
        // --- the command line: whole decimal numbers, as typed -------------
        {"q with letters", fresh, {"7abc", "3", "64", "t", "COMPUTE"}, "", 1, 1,
         "main(): q = \"7abc\" is not a whole decimal number (digits only). Giving up\n", {}},
        {"q with a point", fresh, {"7.5", "3", "64", "t", "COMPUTE"}, "", 1, 1, "main(): q = \"7.5\" is not", {}},
        {"q with a blank", fresh, {" 7", "3", "64", "t", "COMPUTE"}, "", 1, 1, "main(): q = \" 7\" is not", {}},
        {"q with a sign", fresh, {"+7", "3", "64", "t", "COMPUTE"}, "", 1, 1, "main(): q = \"+7\" is not", {}},
        {"q overflowing", fresh, {"99999999999999999999", "3", "64", "t", "COMPUTE"}, "", 1, 1,
         "main(): q = \"99999999999999999999\" is too large. Giving up\n", {}},
        {"g with letters", fresh, {"7", "3x", "64", "t", "COMPUTE"}, "", 1, 1, "main(): g = \"3x\" is not", {}},
        {"precision not a number", fresh, {"7", "3", "abc", "t", "COMPUTE"}, "", 1, 1,
         "main(): precision = \"abc\" is not a whole decimal number", {}},
        {"precision negative", fresh, {"7", "3", "-1", "t", "COMPUTE"}, "", 1, 1, "main(): precision = \"-1\" is not",
         {}},
        // The quad build works at 128 bits whatever number it is given.
        {"precision 0", fresh, {"7", "3", "0", "t", "COMPUTE"}, "", 1, 0,
         "", plus(report, {"run/t.lock", "run/t.manifest"})},
        {"precision past the table", fresh, {"7", "3", "2147483647", "t", "COMPUTE"}, "", 1, 0, "", {}},
        // Once this gave EK(1009) = -38.97 (the true value is 8.442) with
        // status 0, and a line in ../negativeEK.txt.
        {"precision -100 at 1009",
         [](Fixture& f) {
             f.q = 1009;
             f.g = 11;
             writeFile(f.dir + "/divfile.res", divfileOf(1009));
         },
         {"1009", "11", "-100", "q", "COMPUTE"}, "", 1, 1, "main(): precision = \"-100\" is not", {}},
        // --- steps that select nothing ---------------------------------------
        {"steps BOGUS", fresh, {}, "BOGUS", 1, 1, "main(): the steps \"BOGUS\" " + keywordList, {}},
        {"steps empty", fresh, {}, "", 1, 1, "main(): the steps \"\" " + keywordList, {}},
        {"steps NORM after a run", computed, {}, "NORM", 1, 1, "main(): the steps \"NORM\" " + keywordList, {}},
        // --- names, checked before the first stage -------------------------
        {"base name of 240 characters", fresh, {"7", "3", "64", longBase, "ALL"}, "", 1, 1,
         "runComputation(): the file name " + longBase + "-fftLGodd_INV", {}},
        // 236 characters leave room for every array name, not for the
        // results file's temporary name: refused before the first stage.
        {"base name of 236 characters", fresh, {"7", "3", "64", std::string(236, 'b'), "COMPUTE"}, "", 1, 1,
         "runComputation(): the file name " + std::string(236, 'b') + "-results.json.XXXXXX would have 256 characters",
         {}},
        // The results file is JSON, whose strings are UTF-8.
        {"base name not UTF-8", fresh, {"7", "3", "64", "t\xff", "COMPUTE"}, "", 1, 1,
         "main(): the base name holds bytes that are not UTF-8 text", {}},
        {"steps not UTF-8", fresh, {"7", "3", "64", "t", "COMPUTE\xc3("}, "", 1, 1,
         "main(): the steps holds bytes that are not UTF-8 text", {}},
        {"g above q", fresh, {"7", "10", "64", "t", "COMPUTE"}, "", 1, 1,
         "runComputation(): g = 10 is not a primitive root modulo 7 (g must lie in 1 < g < q). Giving up\n", {}},
        // --- symbolic links: the run writes through none ------------------------
        {"array file a link out of the folder",
         [](Fixture& f) { linkOutside(f, f.array("-fftAK")); },
         {}, "COMPUTE", 1, 1, "runComputation(): t-fftAK", {}},
        {"record temporary a link",
         [](Fixture& f) { linkOutside(f, f.file("-evenresult.aux.tmp")); },
         {}, "COMPUTE", 1, 1, "runComputation(): t-evenresult.aux.tmp is a symbolic link; a run writes no file through a link", {}},
        {"lock a link",
         [](Fixture& f) { linkOutside(f, f.file(".lock")); },
         {}, "REPORT", 1, 1, "runComputation(): t.lock is a symbolic link", {}},
        {"wisdom a link",
         [](Fixture& f) { linkOutside(f, f.dir + "/wisdom-outplace-" + f.b.fftw +
                                                  "-estimate.txt"); },
         {}, "COMPUTE", 1, 1, "-estimate.txt is a symbolic link", {}},
        // --- "divfile.res" ----------------------------------------------------
        {"divfile a FIFO",
         [](Fixture& f) {
             fs::remove(f.dir + "/divfile.res");
             ASSERT_EQ(mkfifo((f.dir + "/divfile.res").c_str(), 0600), 0);
         },
         {}, "COMPUTE", 1, 1,
         "runComputation(): \"divfile.res\" is not a regular file (a FIFO, a device or a socket). Giving up\n", {}},
        {"divfile entries after the count", [](Fixture& f) { writeFile(f.dir + "/divfile.res", "4\n1\n2\n3\n6\n12\n"); },
         {}, "COMPUTE", 1, 1,
         "getDivisors(): \"divfile.res\" holds \"12\" after the 4 divisors its first line announces. Giving up\n", {}},
        {"divfile missing", [](Fixture& f) { fs::remove(f.dir + "/divfile.res"); }, {}, "COMPUTE", 1, 1,
         "runComputation(): ERROR: File divfile.res doesn't exist\n", {}},
        {"divfile a directory",
         [](Fixture& f) {
             fs::remove(f.dir + "/divfile.res");
             fs::create_directory(f.dir + "/divfile.res");
         },
         {}, "COMPUTE", 1, 1, "runComputation(): can't read \"divfile.res\": Is a directory. Giving up\n", {}},
        {"divfile entry 4abc", [](Fixture& f) { writeFile(f.dir + "/divfile.res", "4\n1\n4abc\n3\n6\n"); }, {},
         "COMPUTE", 1, 1,
         "getDivisors(): divisor 1 of \"divfile.res\" is \"4abc\", not a whole decimal number below 2^63. Giving up\n", {}},
        {"divfile entry wrapping to 6",
         [](Fixture& f) { writeFile(f.dir + "/divfile.res", "4\n1\n2\n3\n-18446744073709551610\n"); }, {}, "COMPUTE",
         1, 1, "getDivisors(): divisor 3 of \"divfile.res\" is \"-18446744073709551610\"", {}},
        {"divfile count not a number", [](Fixture& f) { writeFile(f.dir + "/divfile.res", "four\n1\n2\n3\n6\n"); },
         {}, "COMPUTE", 1, 1, "runComputation(): the divisor count of \"divfile.res\" is \"four\"", {}},
        // --- companion and record files -----------------------------------------
        {"companion counting 10^18 divisors",
         [](Fixture& f) {
             f.compute();
             edit(f.file("-oddresult.aux"), "divisors 4 ", "divisors 1000000000000000000 ");
         },
         {}, "MKLGODD", 1, 1,
         "readHalfRecord(): t-oddresult.aux announces 1000000000000000000 divisors, but q - 1 has only 4. Giving up\n",
         {}},
        {"companion of another prime",
         [](Fixture& f) {
             f.compute();
             edit(f.file("-evenresult.aux"), "q 7\n", "q 11\n");
         },
         {}, "MKLGODD", 1, 1, "readHalfRecord(): t-evenresult.aux belongs to q = 11, not to q = 7. Giving up\n", {}},
        {"companion of the other half",
         [](Fixture& f) {
             f.compute();
             fs::copy_file(f.file("-evenresult.aux"), f.file("-oddresult.aux"), fs::copy_options::overwrite_existing);
         },
         {}, "MKLGODD", 1, 1, "readHalfRecord(): t-oddresult.aux belongs to the even half, not to the odd half", {}},
        // The halves of a split run with two primitive roots, or two
        // precisions, would mix characters or accuracies with status 0.
        {"companion of another g",
         [](Fixture& f) {
             f.compute();
             edit(f.file("-evenresult.aux"), "\ng 3\n", "\ng 5\n");
         },
         {}, "REPORT", 1, 1, "readHalfRecord(): t-evenresult.aux belongs to g = 5, not to g = 3. Giving up\n", {}},
        {"companion of another precision",
         [](Fixture& f) {
             f.compute();
             edit(f.file("-evenresult.aux"), "\nprecision ", "\nprecision 1");
         },
         {}, "REPORT", 1, 1, "readHalfRecord(): t-evenresult.aux belongs to precision 1", {}},
        {"companion from before g and the precision",
         [](Fixture& f) {
             f.compute();
             std::string t = readFile(f.file("-oddresult.aux"));
             const std::size_t from = t.find("g 3\n"), to = t.find("divisors");
             ASSERT_NE(from, std::string::npos);
             writeFile(f.file("-oddresult.aux"), t.erase(from, to - from));
         },
         {}, "REPORT", 1, 1,
         "readHalfRecord(): t-oddresult.aux was written by an older version, which kept neither g nor the precision",
         {}},
        {"companion of the other build",
         [](Fixture& f) {
             f.compute();
             edit(f.file("-oddresult.aux"), std::string("build ") + f.b.name, std::string("build ") + f.b.otherName);
         },
         {}, "MKLGODD", 1, 1, "readHalfRecord(): t-oddresult.aux was written by runsteps-", {}},
        {"record file empty, no companion",
         [](Fixture& f) {
             f.compute();
             fs::remove(f.file("-oddresult.aux"));
             writeFile(f.file("-oddresult"), "");
         },
         {}, "MKLGODD", 1, 1, "readResult(): unable to read 'res' from t-oddresult: the file ends before it. Giving up\n",
         {}},
        {"record file short, no companion",
         [](Fixture& f) {
             f.compute();
             fs::remove(f.file("-oddresult.aux"));
             writeFile(f.file("-oddresult"), "1\n2\n3\n");
         },
         {}, "MKLGODD", 1, 1, "readResult(): unable to read 'Kummer' from t-oddresult", {}},
        {"record file garbage, no companion",
         [](Fixture& f) {
             f.compute();
             fs::remove(f.file("-oddresult.aux"));
             writeFile(f.file("-oddresult"), "garbage\n");
         },
         {}, "MKLGODD", 1, 1, "readResult(): unable to read 'res' from t-oddresult: \"garbage\" is not a number", {}},
        {"record file a directory, no companion",
         [](Fixture& f) {
             f.compute();
             fs::remove(f.file("-evenresult.aux"));
             fs::remove(f.file("-evenresult"));
             fs::create_directory(f.file("-evenresult"));
         },
         {}, "MKLGODD", 1, 1, "readResult(): unable to read 'res' from t-evenresult: Is a directory", {}},
        {"record file of nine numbers, no companion",
         [](Fixture& f) {
             f.compute();
             fs::remove(f.file("-oddresult.aux"));
             writeFile(f.file("-oddresult"), readFile(f.file("-oddresult")) + "5\n");
         },
         {}, "REPORT", 1, 1, "readResult(): t-oddresult holds more than eight values. Giving up\n", {}},
        // A negative EK from a record that nothing ties to this prime (an
        // older version's, another prime's copied in) is printed under a
        // warning and never reaches "../negativeEK.txt", which no case
        // here may make.
        {"negative EK from a record file alone",
         [](Fixture& f) {
             f.compute();
             fs::remove(f.file("-oddresult.aux"));
             writeFile(f.file("-oddresult"), "-1195452.93\n0.25\n0.01\n0.9\n1.1\n0.8\n0.2\n0.01\n");
         },
         {}, "REPORT", 0, 0,
         "WARNING: the odd record came from the record file alone, without its companion: its values carry only the "
         "decimals that file keeps",
         {}},
        // A plain record file alone is used, with a warning; the report
        // then has no per-field constants and leaves the per-prime file be.
        {"record file without companion",
         [](Fixture& f) {
             f.compute();
             fs::remove(f.file("-oddresult.aux"));
         },
         {}, "MKLGODD", 0, 0,
         "readHalfRecord(): WARNING: t-oddresult.aux is missing: the record file t-oddresult cannot be checked "
         "against q = 7",
         {}},
        // --- array files and their manifest ------------------------------------
        {"array file of random bytes",
         [](Fixture& f) {
             f.compute();
             std::string t = readFile(f.array("-fftLGodd"));
             for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<char>(i * 131 + 7);
             writeFile(f.array("-fftLGodd"), t);
         },
         {}, "ODDRESULT", 1, 1,
         "manifestVerify(): t-fftLGodd", {}},
        {"array file of the other build",
         [](Fixture& f) {
             f.compute();
             // The other build's transform of the same prime: same size.
             const Build& o = otherBuild(f.b);
             ASSERT_EQ(runProgram(o.program, {"7", "3", "64", "o", "COMPUTE"}, f.dir).status, 0);
             fs::copy_file(f.dir + "/o-fftAK" + o.ext, f.array("-fftAK"), fs::copy_options::overwrite_existing);
         },
         {}, "ODDRESULT", 1, 1,
         "manifestVerify(): t-fftAK", {}},
        {"array file of a larger prime",
         [](Fixture& f) {
             f.compute();
             const std::string other = f.dir + "/../p11";
             fs::create_directory(other);
             writeFile(other + "/divfile.res", divfileOf(11));
             ASSERT_EQ(runProgram(f.b.program, {"11", "2", "64", "t", "COMPUTE"}, other).status, 0);
             fs::copy_file(other + "/t-fftLGodd" + std::string(f.b.ext), f.array("-fftLGodd"),
                           fs::copy_options::overwrite_existing);
         },
         {}, "ODDRESULT", 1, 1, "manifestVerify(): t-fftLGodd", {}},
        // Without a manifest the stored arrays are used as they are.
        {"no manifest",
         [](Fixture& f) {
             f.compute();
             fs::remove(f.file(".manifest"));
         },
         {}, "ODDRESULT", 0, 0, "has no line in t.manifest: it is used unchecked",
         {"run/t-oddresult", "run/t-oddresult.aux", "run/gammaKrResults-7.csv", "run/t-results.json"}},
        // A NaN in a stored transform that no manifest can vouch for.
        {"NaN in an array file",
         [](Fixture& f) {
             f.compute();
             fs::remove(f.file(".manifest"));
             std::string t = readFile(f.array("-fftAK"));
             // The build's quiet NaN at the start of element 1.
             t.replace(32, f.b.quietNaN.size(), f.b.quietNaN);
             writeFile(f.array("-fftAK"), t);
         },
         {}, "ODDRESULT", 1, 1, "is not a finite number", {}},
        {"norm whose inverse is missing",
         [](Fixture& f) {
             f.compute();
             ASSERT_EQ(f.run("INV").status, 0);
             fs::remove(f.array("-fftAK_INV"));
         },
         {}, "NORMS", 1, 1, "runComputation(): the norms of AK cannot be measured. Giving up\n", {}},
        // --- faults ---------------------------------------------------------------
        {"a second run under the same base name",
         [](Fixture& f) { writeFile(f.file(".lock"), ""); },  // held by the test, below
         {}, "COMPUTE", 1, 1,
         "runComputation(): another run holds the lock t.lock (same base name in this folder). Giving up\n", {}},
        // --- split runs and the per-prime file ------------------------------------
        {"first half of a split run", fresh, {}, "ODDRESULT,MKLGODD,FFTLGODD,MKAK,FFTAK", 0, 0, "", {}},
        {"INV,NORMS after COMPUTE", computed, {}, "INV,NORMS", 0, 0, "", {}},
    };

    for (const Build& b : builds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(b.name) + ": " + c.what);
            ScratchDir scratch;
            Fixture f{b, scratch.path(), scratch.path() + "/run"};
            fs::create_directory(f.dir);
            writeFile(f.dir + "/divfile.res", divfileOf(7));
            const auto* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
            const int parts = result->total_part_count();
            c.setup(f);
            if (result->total_part_count() != parts) continue;  // the set-up has said why
            int lock = -1;
            if (std::string(c.what).find("second run") != std::string::npos) {
                lock = open(f.file(".lock").c_str(), O_RDWR);
                ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
            }
            const Snapshot before = snapshot(f.dir + "/..");
            const RunResult r = c.args.empty() ? f.run(c.steps) : f.run(c.args);
            const Snapshot after = snapshot(f.dir + "/..");
            if (lock != -1) close(lock);

            const int expected = b.forcedPrecision != 0 ? c.statusForcedPrecision : c.status;
            ASSERT_NE(r.status, -1) << "ended by a signal";
            EXPECT_EQ(r.status, expected) << r.err;
            if (!c.message.empty() && r.status == expected) {
                EXPECT_THAT(r.err, HasSubstr(c.message));
            }

            // What the run may make: refusals nothing at all; runs that go
            // through their own files.
            std::set<std::string> allowed = c.mayChange;
            if (r.status == 0) {
                allowed.insert({"run/t.lock", "run/t.manifest", "run/t-oddresult", "run/t-oddresult.aux",
                                "run/t-evenresult", "run/t-evenresult.aux", "run/gammaKrResults-7.csv",
                                "run/t-results.json"});
                for (const char* a : {"-IN", "-OUT", "-LGodd", "-fftLGodd", "-ak", "-fftAK", "-S", "-fftS",
                                      "-LGeven", "-fftLGeven", "-fftLGodd_INV", "-fftAK_INV", "-fftS_INV",
                                      "-fftLGeven_INV"})
                    allowed.insert(arr(b, a));
                allowed.insert({std::string("run/wisdom-outplace-") + b.fftw + "-estimate.txt",
                                std::string("run/wisdom-outplace-inverse-") + b.fftw +
                                    "-estimate.txt"});
            }
            // The work files "-IN" and "-OUT" are emptied by every run that
            // reaches its transform set-up; they may change, never appear.
            for (const char* work : {"-IN", "-OUT"})
                if (before.count(arr(b, work))) allowed.insert(arr(b, work));
            // A half computed on its own has work files and a lock of its
            // own, and the manifest's rewrites a short lock: none holds a
            // result, and a run that fails past its lock may leave them.
            for (const char* work : {"-odd-IN", "-odd-OUT", "-even-IN", "-even-OUT"}) allowed.insert(arr(b, work));
            allowed.insert({"run/t-odd.lock", "run/t-even.lock", "run/t.manifest.lock"});
            for (const std::string& name : changes(before, after))
                EXPECT_TRUE(allowed.count(name)) << name << " was made or changed";
        }
    }
}

// The results a split run and a repeated report leave: the first half says
// that the report waits, keeps no work files; a second report replaces the
// per-prime file's rows.
TEST(Refusals, SplitHalfAndSecondReportLeaveOneSetOfRows)
{
    for (const Build& b : builds) {
        SCOPED_TRACE(b.name);
        ScratchDir scratch;
        Fixture f{b, scratch.path(), scratch.path() + "/run"};
        fs::create_directory(f.dir);
        writeFile(f.dir + "/divfile.res", divfileOf(7));
        const RunResult first = f.run("ODDRESULT,MKLGODD,FFTLGODD,MKAK,FFTAK");
        ASSERT_EQ(first.status, 0) << first.err;
        EXPECT_THAT(first.out, HasSubstr("runComputation(): the odd half is done; the report follows once the even half exists"));
        EXPECT_FALSE(fileExists(f.array("-IN")));
        EXPECT_FALSE(fileExists(f.array("-OUT")));
        EXPECT_FALSE(fileExists(f.dir + "/gammaKrResults-7.csv"));

        ASSERT_EQ(f.run("EVENRESULT,MKS,FFTS,MKLGEVEN,FFTLGEVEN").status, 0);
        const std::string rows = readFile(f.dir + "/gammaKrResults-7.csv");
        EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 4);  // one per divisor of 6
        ASSERT_EQ(f.run("INV,NORMS").status, 0);
        EXPECT_EQ(readFile(f.dir + "/gammaKrResults-7.csv"), rows);
    }
}

// The two halves of a split run started at once in one folder (two jobs
// of a batch system): both succeed, the one that ends last (or both)
// prints the report of one COMPUTE run, the manifest keeps the lines of
// both halves' files, and a REPORT afterwards gives that report again.  A
// second copy of one half is refused.
TEST(Refusals, TheHalvesOfASplitRunRunAtOnce)
{
    const long q = 30011;  // g = 2 (PARI: znprimroot(30011))
    for (const Build& b : builds) {
        SCOPED_TRACE(b.name);
        ScratchDir scratch;
        const std::string whole = scratch.path() + "/whole", split = scratch.path() + "/split";
        for (const std::string& d : {whole, split}) {
            fs::create_directory(d);
            writeFile(d + "/divfile.res", divfileOf(q));
        }
        const std::vector<std::string> args = {std::to_string(q), "2", "64", "t"};
        auto with = [&](const std::string& steps) {
            std::vector<std::string> a = args;
            a.push_back(steps);
            return a;
        };
        const RunResult computed = runProgram(b.program, with("COMPUTE"), whole);
        ASSERT_EQ(computed.status, 0) << computed.err;
        const std::string expected = reportOf(computed.out);

        // Both at once, each with its output in a file of its own.
        const std::string script =
            "\"$0\" \"$1\" 2 64 t ODDRESULT,MKLGODD,FFTLGODD,MKAK,FFTAK >odd.out 2>odd.err & odd=$!; "
            "\"$0\" \"$1\" 2 64 t EVENRESULT,MKS,FFTS,MKLGEVEN,FFTLGEVEN >even.out 2>even.err & even=$!; "
            "wait $odd; echo odd $?; wait $even; echo even $?";
        const RunResult both = runProgram("/bin/bash", {"-c", script, b.program, std::to_string(q)}, split);
        EXPECT_THAT(both.out, HasSubstr("odd 0\n")) << readFile(split + "/odd.err");
        EXPECT_THAT(both.out, HasSubstr("even 0\n")) << readFile(split + "/even.err");
        int reports = 0;
        for (const char* half : {"/odd.out", "/even.out"}) {
            const std::string report = reportOf(readFile(split + half));
            if (report.empty()) continue;
            ++reports;
            EXPECT_EQ(report, expected) << half;
        }
        EXPECT_GE(reports, 1);
        const std::string manifest = readFile(split + "/t.manifest");
        for (const char* a : {"-LGodd", "-fftLGodd", "-ak", "-fftAK", "-S", "-fftS", "-LGeven", "-fftLGeven"})
            EXPECT_THAT(manifest, HasSubstr(std::string(a) + b.ext + " q ")) << a;
        const RunResult report = runProgram(b.program, with("REPORT"), split);
        ASSERT_EQ(report.status, 0) << report.err;
        EXPECT_EQ(reportOf(report.out), expected);

        // One half twice at once: the second copy is refused by the half's
        // lock, which the test holds here.
        const int lock = open((split + "/t-odd.lock").c_str(), O_RDWR);
        ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
        const RunResult again = runProgram(b.program, with("ODDRESULT,MKLGODD,FFTLGODD,MKAK,FFTAK"), split);
        close(lock);
        EXPECT_EQ(again.status, 1);
        EXPECT_THAT(again.err, HasSubstr("runComputation(): another run computes the odd half under this base name "
                                         "(it holds t-odd.lock). Giving up\n"));
    }
}

// A file-size limit: the write past it fails (SIGXFSZ is ignored) and the
// run says so, with status 1 and no signal; and a disk too small for the
// run's array files, on a small tmpfs when this machine lets the test
// mount one, is refused up front.
TEST(Refusals, FullDiskAndFileSizeLimitEndWithAMessage)
{
    for (const Build& b : builds) {
        SCOPED_TRACE(b.name);
        ScratchDir scratch;
        const std::string dir = scratch.path();
        writeFile(dir + "/divfile.res", divfileOf(1009));
        // 504 elements of 32 bytes: 16128 bytes per array, past 10 KiB.
        const RunResult r = runProgram("/bin/sh", {"-c", "ulimit -f 10; exec \"$0\" 1009 11 64 t COMPUTE", b.program}, dir);
        ASSERT_NE(r.status, -1) << "ended by a signal";
        EXPECT_EQ(r.status, 1);
        EXPECT_THAT(r.err, HasSubstr("File too large"));
        // No array of the wrong size is left to be taken up later.
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == b.ext) {
                EXPECT_EQ(fs::file_size(e.path()), 16128u) << e.path();
            }

        // Standard output is the report: one that cannot be written (a full
        // disk, a closed pipe) fails the run, never with SIGPIPE.
        // Standard output is the report: one that cannot be written fails
        // the run, never with SIGPIPE.  The closed pipe's read end is gone
        // before the program starts, so its first write fails.
        const RunResult fullOut =
            runProgram("/bin/sh", {"-c", "\"$0\" 1009 11 64 t COMPUTE >/dev/full", b.program}, dir);
        const RunResult closedPipe = runProgram(
            "/usr/bin/python3",
            {"-c",
             "import os, subprocess, sys\nr, w = os.pipe()\nos.close(r)\n"
             "sys.exit(subprocess.call(sys.argv[1:], stdout=w) & 255)",
             b.program, "1009", "11", "64", "t", "COMPUTE"},
            dir);
        for (const RunResult* o : {&fullOut, &closedPipe}) {
            EXPECT_EQ(o->status, 1) << o->err;
            EXPECT_THAT(o->err, HasSubstr("main(): unable to write the standard output: "));
        }

        const std::string script =
            "mkdir -p m && mount -t tmpfs -o size=72k tmpfs m 2>/dev/null || exit 77; cd m && cp ../divfile.res . "
            "&& \"$0\" 1009 11 64 t COMPUTE; echo \"status $?\"";
        const RunResult full = runProgram("/usr/bin/unshare", {"-m", "/bin/sh", "-c", script, b.program}, dir);
        if (full.status == 77 || (full.status != 0 && full.out.find("status") == std::string::npos)) {
            std::cout << "[  SKIPPED ] no tmpfs can be mounted here: " << full.err << "\n";
            continue;
        }
        // The run's array files (10 of 16128 bytes) do not fit in 72 KiB:
        // refused before the first stage, with both figures.
        EXPECT_THAT(full.out, HasSubstr("status 1\n"));
        EXPECT_THAT(full.err, HasSubstr("this run's array files need 0.000161 GB of disk, and the folder . has"));
    }
}

// A precision below 64 is a valid choice in the extended build, which says
// how many bits the series then carries; the quad build works at 128.
TEST(Refusals, APrecisionBelow64IsNamedInTheExtendedBuild)
{
    for (const Build& b : builds) {
        SCOPED_TRACE(b.name);
        ScratchDir scratch;
        writeFile(scratch.path() + "/divfile.res", divfileOf(7));
        const RunResult r = runProgram(b.program, {"7", "3", "32", "t", "COMPUTE"}, scratch.path());
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string warning =
            "main(): WARNING: precision = 32: the series of S carries 32 bits, fewer than the 64 of this build";
        // Said exactly where the precision is taken as given.
        EXPECT_EQ(r.err.find(warning) != std::string::npos, b.forcedPrecision == 0) << r.err;
    }
}

// The standard streams: a text asked for that cannot be written, and a
// closed pipe on runsteps-prep, end with status 1 and a message, never
// with SIGPIPE; a run started with its standard streams closed writes its
// report into no file of its own (the descriptors are held on /dev/null).
TEST(Refusals, StandardStreamsThatCannotBeWrittenOrAreClosed)
{
    const std::string prep = RUNSTEPS_PREP_BIN;
    const std::string closedPipe =
        "import os, subprocess, sys\nr, w = os.pipe()\nos.close(r)\n"
        "sys.exit(subprocess.call(sys.argv[1:], stdout=w) & 255)";
    for (const std::string& program : {std::string(builds[0].program), std::string(builds[1].program), prep}) {
        SCOPED_TRACE(program);
        ScratchDir scratch;
        for (const char* asked : {"--help", "--version"}) {
            const RunResult full =
                runProgram("/bin/sh", {"-c", "exec \"$0\" \"$1\" >/dev/full", program, asked}, scratch.path());
            EXPECT_EQ(full.status, 1) << asked;
            EXPECT_THAT(full.err, HasSubstr("main(): unable to write the standard output: No space left on device"))
                << asked;
        }
        if (program != prep) continue;
        for (const char* arg : {"10007", "--help", "--version"}) {
            const RunResult r = runProgram("/usr/bin/python3", {"-c", closedPipe, program, arg}, scratch.path());
            EXPECT_EQ(r.status, 1) << arg << " (141 is SIGPIPE)";
            EXPECT_THAT(r.err, HasSubstr("main(): unable to write the standard output: Broken pipe")) << arg;
        }
    }
    for (const Build& b : builds) {
        SCOPED_TRACE(b.name);
        for (const char* closing : {">&-", ">&- 2>&-", "<&- >&- 2>&-"}) {
            ScratchDir scratch;
            writeFile(scratch.path() + "/divfile.res", divfileOf(7));
            const RunResult r = runProgram(
                "/bin/sh", {"-c", std::string("exec \"$0\" 7 3 64 t COMPUTE ") + closing, b.program}, scratch.path());
            EXPECT_EQ(r.status, 0) << closing;
            EXPECT_EQ(readFile(scratch.path() + "/t.lock"), "") << closing;
            // Every file the run made holds what it should: no report text
            // or message went into one.
            for (const auto& e : fs::directory_iterator(scratch.path())) {
                if (!e.is_regular_file()) continue;
                const std::string text = readFile(e.path().string());
                EXPECT_EQ(text.find("main steps"), std::string::npos) << e.path() << " " << closing;
                EXPECT_EQ(text.find("Saving wisdom"), std::string::npos) << e.path() << " " << closing;
            }
            EXPECT_TRUE(fileExists(scratch.path() + "/t-results.json")) << closing;
        }
    }
}
