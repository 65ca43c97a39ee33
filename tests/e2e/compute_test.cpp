// The main computation from the command line: COMPUTE against independent
// values, the texts of the results and the report in their order, the files
// of the report, and the step-by-step and split runs.
//
// The independent values are in compute_reference.inc, written by
// compute_reference.gp (PARI/GP's Dirichlet L-functions at 60 digits; the
// script says how each value is formed).
#include "support/decimal.h"
#include "support/report_text.h"
#include "support/builds.h"
#include "support/scratch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// The number printed right after label; *found false when label is absent.
F128 after(const std::string& out, const std::string& label, bool* found)
{
    const std::size_t at = out.find(label);
    *found = at != std::string::npos;
    if (!*found) return 0;
    bool ok = false;
    const F128 v = parseNumber(out.c_str() + at + label.size(), &ok);
    *found = ok;
    return v;
}

long indexAfter(const std::string& out, const std::string& label)
{
    const std::size_t at = out.find(label);
    return at == std::string::npos ? -1 : std::stol(out.substr(at + label.size()));
}

struct Extreme {
    const char* min;
    long kmin;
    const char* max;
    long kmax;
};

struct Reference {
    long q, g;
    std::vector<long> divisors;
    const char *EK, *EKplus, *diff;
    std::vector<const char*> E, Eplus;
    const char* logh1;
    long long h;  // the relative class number, 0 when too large to hold
    const char *logr, *kummer;
    Extreme oddLL, oddL, oddLp, evenLL, evenL, evenLp;  // |L'/L|, |L|, |L'|
    const char *P1, *Cm1, *c0;
};

const Reference references[] = {
#include "compute_reference.inc"
};


// The accuracy goal at q: every printed value v lies within
// goal(b, q) max(1, |v|) of the exact one, 100 eps sqrt(n) with n =
// (q - 1)/2 and eps the build's unit roundoff.  Both builds print 30
// decimals, whose rounding adds up to half a unit of the last.
double goal(const Build& b, long q) { return 100 * b.epsilon * std::sqrt(static_cast<double>(q - 1) / 2); }
constexpr double lastDecimal = 0.5e-30;

// The error that a value of about v at q may have: goal(b, q) max(1, |v|)
// and the rounding of its printed text.
double allowed(const Build& b, long q, const F128& v)
{
    const double size = std::fabs(static_cast<double>(v));
    return goal(b, q) * (size > 1 ? size : 1) + lastDecimal;
}

std::string divfile(const std::vector<long>& divisors)
{
    std::string t = std::to_string(divisors.size()) + "\n";
    for (long d : divisors) t += std::to_string(d) + "\n";
    return t;
}

const Reference& reference(long q)
{
    for (const Reference& r : references)
        if (r.q == q) return r;
    std::abort();
}

// A run directory inside the scratch directory, so that the shared file
// "../negativeEK.txt" stays in the scratch directory.
std::string runDir(const ScratchDir& scratch, const std::string& name, const Reference& ref)
{
    const std::string d = scratch.path() + "/" + name;
    std::filesystem::create_directory(d);
    writeFile(d + "/divfile.res", divfile(ref.divisors));
    return d;
}

RunResult run(const Build& b, const Reference& ref, const std::string& dir, const std::string& steps,
              const std::string& base = "t")
{
    return runProgram(b.program, {std::to_string(ref.q), std::to_string(ref.g), b.precision, base, steps}, dir);
}

// Two reports line by line: the same lines, except that the numbers after
// " = " may differ by tol relative to max(1, |value|).  A transform made on
// its own and the same transform made as one of a pair differ in their
// last bits, and so do the results taken from them.
void expectReportsAgree(const std::string& got, const std::string& want, double tol, const std::string& what)
{
    std::istringstream g(got), w(want);
    std::string lg, lw;
    int lines = 0;
    while (std::getline(w, lw)) {
        ++lines;
        if (!std::getline(g, lg)) {
            ADD_FAILURE() << what << ": the report ends before line " << lines << ": " << lw;
            return;
        }
        const std::size_t at = lw.rfind(" = ");
        if (at == std::string::npos || lg.compare(0, at + 3, lw, 0, at + 3) != 0) {
            EXPECT_EQ(lg, lw) << what;
            continue;
        }
        bool okG = false, okW = false;
        const F128 x = parseNumber(lg.c_str() + at + 3, &okG), y = parseNumber(lw.c_str() + at + 3, &okW);
        if (!okG || !okW) {
            EXPECT_EQ(lg, lw) << what;
            continue;
        }
        const F128 scale = absq(y) > 1 ? absq(y) : 1;
        EXPECT_LT(static_cast<double>(absq(x - y) / scale), tol) << what << ": " << lg << " vs " << lw;
    }
    EXPECT_FALSE(std::getline(g, lg)) << what << ": more lines than expected: " << lg;
}

std::size_t lineCount(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

// The largest deviation of a build from the independent values.
struct Deviation {
    double worst = 0;
    std::string where;
    void note(double d, const std::string& what)
    {
        if (d > worst) {
            worst = d;
            where = what;
        }
    }
};

}  // namespace

TEST(Compute, AgreesWithTheLFunctions)
{
    for (const Build& b : builds) {
        Deviation dev;
        for (const Reference& ref : references) {
            ScratchDir scratch;
            const std::string dir = runDir(scratch, "q", ref);
            const RunResult r = run(b, ref, dir, "COMPUTE");
            ASSERT_EQ(r.status, 0) << b.name << " q = " << ref.q << "\n" << r.err;
            const std::string q = std::to_string(ref.q);
            const std::string where = std::string(b.name) + " q = " + q + ": ";

            // Each value within the goal of the independent one; the
            // deviation is noted in units of what it may be.
            auto check = [&](const std::string& label, const char* expected) {
                bool found = false;
                const F128 v = after(r.out, label, &found);
                ASSERT_TRUE(found) << where << "no number after " << label;
                const F128 e = parseNumber(expected);
                const double d = static_cast<double>(absq(v - e)), limit = allowed(b, ref.q, e);
                dev.note(d / limit, where + label);
                EXPECT_LE(d, limit) << where << label << static_cast<double>(v) << ", expected " << expected;
            };
            // Both builds name the smaller member of the conjugate pair.
            auto checkIndex = [&](const std::string& label, long expected) {
                const long k = indexAfter(r.out, label);
                EXPECT_EQ(k, std::min(expected, ref.q - 1 - expected)) << where << label;
            };

            check("[1] EK(" + q + ") = ", ref.EK);
            check("[2] EKplus(" + q + ") = ", ref.EKplus);
            check("[3] EK(" + q + ")diff = ", ref.diff);
            for (std::size_t i = 0; i < ref.divisors.size(); ++i) {
                const std::string d = std::to_string(ref.divisors[i]);
                check("gammaK_" + d + "(" + q + ") = ", ref.E[i]);
                check("gammaKplus_" + d + "(" + q + ") = ", ref.Eplus[i]);
            }
            check("[10] Kummer_ratio(" + q + ") = ", ref.kummer);
            check("[11] log(Kummer) = log r(" + q + ") = ", ref.logr);
            check("[12] logh_1(" + q + ") = ", ref.logh1);
            check("[13] Pi(" + q + "," + b.one + ") = ", ref.P1);
            check(std::string("c_{-1} = Pi(q,1)^(-") + b.one + ") = ", ref.Cm1);
            check("[15] c_{0} = c_{-1} * EK = ", ref.c0);
            if (ref.h) {
                // exp(log h1) is the class number h (the reference's log h1
                // is log h): its relative error is the absolute error of
                // log h1.
                bool found = false;
                const F128 logh1 = after(r.out, "[12] logh_1(" + q + ") = ", &found);
                const F128 exact = parseNumber(ref.logh1);
                EXPECT_LE(static_cast<double>(absq(logh1 - exact)), allowed(b, ref.q, exact))
                    << where << "class number " << ref.h;
            }

            // One half's extremes: the report's lines [first], [first + 3]
            // (|L'/L|), [first + 12], [first + 15] (|L|) and [first + 18],
            // [first + 21] (|L'|), and the indexes of its diagnostic block.
            auto checkHalf = [&](const std::string& half, int first, const Extreme& ll, const Extreme& l,
                                 const Extreme& lp) {
                const struct {
                    const char* stem;  // of the report's labels
                    const char* chi;   // of the indexes' labels
                    int line;
                    const Extreme& value;
                } rows[] = {{"min", "", first, ll}, {"minL", "L", first + 12, l}, {"minLprime", "Lprime", first + 18, lp}};
                // "[line] stem_half(q) = ", built piece by piece.
                auto label = [&](int line, const std::string& stem) {
                    std::string t = "[";
                    t += std::to_string(line);
                    t += "] ";
                    t += stem;
                    t += "_";
                    t += half;
                    t += "(";
                    t += q;
                    t += ") = ";
                    return t;
                };
                for (const auto& row : rows) {
                    const std::string min = row.stem, max = "max" + min.substr(3);
                    checkIndex("chimin" + half + row.chi + " index = ", row.value.kmin);
                    checkIndex("chimax" + half + row.chi + " index = ", row.value.kmax);
                    check(label(row.line, min), row.value.min);
                    check(label(row.line + 3, max), row.value.max);
                }
            };
            checkHalf("odd", 5, ref.oddLL, ref.oddL, ref.oddLp);

            auto lesser = [](const char* a, const char* b) { return parseNumber(a) < parseNumber(b) ? a : b; };
            auto greater = [](const char* a, const char* b) { return parseNumber(a) > parseNumber(b) ? a : b; };
            if (ref.evenLL.kmin < 0) continue;  // q = 3: see SentinelsOfQ3
            checkHalf("even", 4, ref.evenLL, ref.evenL, ref.evenLp);
            check("[6] min_{chi neq chi_0}|L'/L(1,chi)|(" + q + ") = ", lesser(ref.oddLL.min, ref.evenLL.min));
            check("[9] max_{chi neq chi_0}|L'/L(1,chi)|(" + q + ") = ", greater(ref.oddLL.max, ref.evenLL.max));
            check("[18] minL_{chi neq chi_0}|L(1,chi)|(" + q + ") = ", lesser(ref.oddL.min, ref.evenL.min));
            check("[21] maxL_{chi neq chi_0}|L(1,chi)|(" + q + ") = ", greater(ref.oddL.max, ref.evenL.max));
            check("[24] minLprime_{chi neq chi_0}|Lprime(1,chi)|(" + q + ") = ",
                  lesser(ref.oddLp.min, ref.evenLp.min));
            check("[27] maxLprime_{chi neq chi_0}|L'(1,chi)|(" + q + ") = ",
                  greater(ref.oddLp.max, ref.evenLp.max));

            // The per-prime file holds one line per divisor; EK is
            // positive for these primes, so no negative-constants file.
            EXPECT_EQ(lineCount(readFile(dir + "/gammaKrResults-" + q + ".csv")), ref.divisors.size()) << where;
            EXPECT_FALSE(fileExists(scratch.path() + "/negativeEK.txt")) << where;
        }
        std::cout << "largest deviation of runsteps-" << b.name << " from the L-function values: " << dev.worst
                  << " (" << dev.where << ")\n";
    }
}

// The texts of the two results and of the report, in their order, around
// the steps of a COMPUTE run; the companion files beside the records; and
// N more lines in the per-prime file with every run.
TEST(Compute, PrintsResultsAndReportInOrder)
{
    const Reference& ref = reference(13);
    for (const Build& b : builds) {
        ScratchDir scratch;
        const std::string dir = runDir(scratch, "q", ref);
        const RunResult r = run(b, ref, dir, "COMPUTE");
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> order = {
            "COMPUTE ODD\n",
            "Computing the sum and minmax over odd characters\n *** indexes for minimal and maximal odd characters L'/L (1,chi) \n chiminodd index = ",
            "\nchimaxodd index = ", "\nKummer_realcorrection = ", "\nKummer_res = ", "\nKummer (r) = ", "\nlog r = ",
            "\nH_correction = ", "\nlog h1 = ", "\nlog Pi_odd = ",
            "\n\n *** indexes for minimal and maximal odd characters L (1,chi) \n chiminoddL index = ",
            "\nchimaxoddL index = ",
            "\n\n *** indexes for minimal and maximal odd characters L'(1,chi) \n chiminoddLprime index = ",
            "\nchimaxoddLprime index = ", "\n\n *** First: oddresult = ", "\nOddResult computation\n",
            "COMPUTE EVEN\n",
            "Computing the sum and minmax over even characters ...\n *** indexes for minimal and maximal even characters L'/L (1,chi) \n chimineven index = ",
            "\nchimaxeven index = ",
            "\n\n *** indexes for minimal and maximal even characters L(1,chi) \n chiminevenL index = ",
            "\nchimaxevenL index = ",
            "\n\n *** indexes for minimal and maximal even characters L'(1,chi) \n chiminevenLprime index = ",
            "\nchimaxevenLprime index = ", "\nlog Pi_even = ", "\n\n *** Second: evenresult = ",
            "\nEvenResult computation\n",
            "*** RESULTS:\n\n--------------\ngamma_Kr constants for every intermediate field\n----\ngammaK_1(13) = ",
            "\ngammaKplus_12(13) = ", "\n--------------\nOther quantities\n--------------\n[1] EK(13) = ",
            "\n[27] maxLprime_{chi neq chi_0}|L'(1,chi)|(13) = ",
            "\n--------------\n*** A priori (closed formulas) norms ***\nN1LGeven  = ", "\nN2AKodd ", "\nTOTAL TIME\n"};
        std::size_t at = 0;
        for (const std::string& part : order) {
            const std::size_t found = r.out.find(part, at);
            ASSERT_NE(found, std::string::npos) << b.name << ": missing or out of order:\n" << part << "\nin\n" << r.out;
            at = found + part.size();
        }
        EXPECT_THAT(r.out, Not(HasSubstr(" - Mapping")));
        EXPECT_TRUE(fileExists(dir + "/t-oddresult.aux"));
        EXPECT_TRUE(fileExists(dir + "/t-evenresult.aux"));

        const std::string csv = dir + "/gammaKrResults-13.csv";
        EXPECT_EQ(lineCount(readFile(csv)), 6u);
        // A second report replaces the rows: one set per report.
        const std::string rows = readFile(csv);
        ASSERT_EQ(run(b, ref, dir, "COMPUTE").status, 0);
        EXPECT_EQ(readFile(csv), rows);
    }
}

// q = 3 has no even character besides chi_0: its six even extremes are
// "none" in the report, in the even record and in the results file, and
// the overall extremes are the odd ones.
TEST(Compute, NoEvenExtremesAtQ3)
{
    const Reference& ref = reference(3);
    for (const Build& b : builds) {
        SCOPED_TRACE(b.name);
        ScratchDir scratch;
        const std::string dir = runDir(scratch, "q", ref);
        const RunResult r = run(b, ref, dir, "COMPUTE");
        ASSERT_EQ(r.status, 0) << r.err;
        for (const char* line : {"[4] min_even(3) = none\n", "[7] max_even(3) = none\n", "[16] minL_even(3) = none\n",
                                 "[19] maxL_even(3) = none\n", "[22] minLprime_even(3) = none\n",
                                 "[25] maxLprime_even(3) = none\n"})
            EXPECT_THAT(r.out, HasSubstr(std::string("\n") + line));
        EXPECT_THAT(r.out, Not(HasSubstr("_odd(3) = none")));
        const std::string record = readFile(dir + "/t-evenresult");
        EXPECT_LT(record.size(), 200u);
        EXPECT_EQ(std::count(record.begin(), record.end(), 'n'), 12) << record;  // six "none"
        for (const auto& [label, value] :
             {std::pair{"[6] min_{chi neq chi_0}|L'/L(1,chi)|(3) = ", ref.oddLL.min},
              std::pair{"[9] max_{chi neq chi_0}|L'/L(1,chi)|(3) = ", ref.oddLL.max},
              std::pair{"[18] minL_{chi neq chi_0}|L(1,chi)|(3) = ", ref.oddL.min},
              std::pair{"[27] maxLprime_{chi neq chi_0}|L'(1,chi)|(3) = ", ref.oddLp.max}}) {
            bool found = false;
            const F128 overall = after(r.out, label, &found), exact = parseNumber(value);
            EXPECT_TRUE(found) << label;
            EXPECT_LE(static_cast<double>(absq(overall - exact)), allowed(b, ref.q, exact)) << label;
        }
        // A later report reads the "none" back from the companion and from
        // the record file alone.
        const RunResult again = run(b, ref, dir, "REPORT");
        ASSERT_EQ(again.status, 0) << again.err;
        EXPECT_THAT(again.out, HasSubstr("\n[4] min_even(3) = none\n"));
        ASSERT_TRUE(std::filesystem::remove(dir + "/t-evenresult.aux"));
        const RunResult plain = run(b, ref, dir, "REPORT");
        ASSERT_EQ(plain.status, 0) << plain.err;
        EXPECT_THAT(plain.out, HasSubstr("\n[25] maxLprime_even(3) = none\n"));
    }
}

// Step by step, in a directory left by a COMPUTE run.
TEST(Compute, StepByStep)
{
    const Reference& ref = reference(101);
    for (const Build& b : builds) {
        ScratchDir scratch;
        const std::string dir = runDir(scratch, "q", ref);
        const std::string e = b.ext;
        const RunResult whole = run(b, ref, dir, "COMPUTE");
        ASSERT_EQ(whole.status, 0) << whole.err;
        std::string report = reportOf(whole.out);

        // ODDRESULT alone maps the four stored odd files, in order, and
        // rewrites the odd record; the even record is read back whole.
        std::filesystem::remove(dir + "/t-oddresult");
        RunResult r = run(b, ref, dir, "ODDRESULT");
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string mapped = " - Mapping -LGodd" + e + " in memory\n - Mapping -fftLGodd" + e +
                                   " in memory\n - Mapping -ak" + e + " in memory\n - Mapping -fftAK" + e + " in memory\n";
        EXPECT_THAT(r.out, HasSubstr("COMPUTE ODD\n" + mapped + "Computing the sum and minmax over odd characters"))
            << b.name;
        EXPECT_TRUE(fileExists(dir + "/t-oddresult"));
        EXPECT_THAT(r.out, HasSubstr("readResult(): read "));
        EXPECT_THAT(r.out, HasSubstr(" from t-evenresult.aux\n"));
        EXPECT_THAT(r.out, Not(HasSubstr("COMPUTE EVEN")));
        EXPECT_EQ(reportOf(r.out), report) << b.name << ": ODDRESULT";

        // EVENRESULT maps its four files silently.
        std::filesystem::remove(dir + "/t-evenresult");
        r = run(b, ref, dir, "EVENRESULT");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_THAT(r.out, HasSubstr("COMPUTE EVEN\nComputing the sum and minmax over even characters"));
        EXPECT_THAT(r.out, Not(HasSubstr(" - Mapping")));
        EXPECT_TRUE(fileExists(dir + "/t-evenresult"));
        EXPECT_EQ(reportOf(r.out), report) << b.name << ": EVENRESULT";

        // ODDRESULT,MKAK,FFTAK maps the LGodd files and makes AK again, its
        // transform on its own this time.
        std::filesystem::remove(dir + "/t-ak" + e);
        std::filesystem::remove(dir + "/t-fftAK" + e);
        r = run(b, ref, dir, "ODDRESULT,MKAK,FFTAK");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_THAT(r.out, HasSubstr("COMPUTE ODD\n - Mapping -LGodd" + e + " in memory\n - Mapping -fftLGodd" + e +
                                     " in memory\nAK computation"));
        EXPECT_THAT(r.out, Not(HasSubstr(" - Mapping -ak")));
        EXPECT_TRUE(fileExists(dir + "/t-ak" + e));
        EXPECT_TRUE(fileExists(dir + "/t-fftAK" + e));
        // Two runs, each within the goal, and each value rounded to 30 decimals.
        expectReportsAgree(reportOf(r.out), report, 2 * (goal(b, ref.q) + lastDecimal),
                           std::string(b.name) + ": ODDRESULT,MKAK,FFTAK");
        report = reportOf(r.out);  // what the records hold from now on

        // A make or transform keyword without its result keyword runs no
        // step: both records are read.
        for (const char* steps : {"MKLGODD", "fftak"}) {
            r = run(b, ref, dir, steps);
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_THAT(r.out, Not(HasSubstr("COMPUTE ODD")));
            EXPECT_THAT(r.out, Not(HasSubstr("COMPUTE EVEN")));
            EXPECT_THAT(r.out, Not(HasSubstr("LNGammaOdd computation")));
            EXPECT_EQ(reportOf(r.out), report) << b.name << ": " << steps;
        }

        // Without its companion file a half is read from its record file,
        // with a warning: the report then leaves out what that file does not
        // keep, and the per-prime file is left as it was.
        std::filesystem::remove(dir + "/t-oddresult.aux");
        const std::string csv = readFile(dir + "/gammaKrResults-101.csv");
        r = run(b, ref, dir, "MKLGODD");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_THAT(r.err, HasSubstr("readHalfRecord(): WARNING: t-oddresult.aux is missing: the record file "
                                     "t-oddresult cannot be checked against q = 101"));
        EXPECT_THAT(r.out, HasSubstr("readResult(): read "));
        EXPECT_THAT(r.out, HasSubstr("\nThe odd record came from the record file"));
        EXPECT_THAT(r.out, Not(HasSubstr("gammaK_")));
        EXPECT_THAT(r.out, Not(HasSubstr("[12] logh_1")));
        EXPECT_EQ(readFile(dir + "/gammaKrResults-101.csv"), csv);
        // EK is still there, from the six or 28 decimals of the record file.
        bool a = false, c = false;
        const F128 ek = after(r.out, "[1] EK(101) = ", &a), full = after(whole.out, "[1] EK(101) = ", &c);
        EXPECT_TRUE(a && c);
        // EK adds up the two records' rounded values: ten units of their last
        // decimal bound what the rounding can move it by.
        EXPECT_LE(static_cast<double>(absq(ek - full)), std::pow(10.0, 1 - b.recordDecimals));
    }
}

// The odd half in one run, which succeeds and says that the report waits
// for the even half; the even half in a later run, whose report is that of
// one COMPUTE run.
TEST(Compute, SplitRunGivesTheWholeReport)
{
    const Reference& ref = reference(1009);
    for (const Build& b : builds) {
        ScratchDir scratch;
        const std::string once = runDir(scratch, "once", ref);
        const RunResult whole = run(b, ref, once, "COMPUTE");
        ASSERT_EQ(whole.status, 0) << whole.err;

        const std::string split = runDir(scratch, "split", ref);
        const RunResult first = run(b, ref, split, "ODDRESULT,MKLGODD,FFTLGODD,MKAK,FFTAK");
        EXPECT_EQ(first.status, 0) << first.err;
        EXPECT_THAT(first.out, HasSubstr("COMPUTE ODD\n"));
        EXPECT_THAT(first.out, HasSubstr("runComputation(): the odd half is done; the report follows once the even "
                                         "half exists (EVENRESULT with the base name t)\n"));
        EXPECT_THAT(first.out, Not(HasSubstr("*** RESULTS:")));
        EXPECT_FALSE(fileExists(split + "/gammaKrResults-1009.csv"));
        EXPECT_FALSE(fileExists(split + "/t-IN" + std::string(b.ext)));
        EXPECT_FALSE(fileExists(split + "/t-OUT" + std::string(b.ext)));
        EXPECT_TRUE(fileExists(split + "/t-oddresult"));
        EXPECT_FALSE(fileExists(split + "/t-results.json"));

        const RunResult second = run(b, ref, split, "EVENRESULT,MKS,FFTS,MKLGEVEN,FFTLGEVEN");
        ASSERT_EQ(second.status, 0) << second.err;
        EXPECT_THAT(second.out, HasSubstr("readResult(): read "));
        EXPECT_THAT(second.out, HasSubstr(" from t-oddresult.aux\n"));
        EXPECT_EQ(second.err.find("readHalfRecord()"), std::string::npos) << second.err;
        EXPECT_EQ(reportOf(second.out), reportOf(whole.out)) << b.name;
        EXPECT_EQ(readFile(split + "/gammaKrResults-1009.csv"), readFile(once + "/gammaKrResults-1009.csv"));

        // The other order: the even half waits for the odd one.
        const std::string reversed = runDir(scratch, "reversed", ref);
        const RunResult even = run(b, ref, reversed, "EVENRESULT,MKS,FFTS,MKLGEVEN,FFTLGEVEN");
        EXPECT_EQ(even.status, 0) << even.err;
        EXPECT_THAT(even.out, HasSubstr("runComputation(): the even half is done; the report follows once the odd "
                                        "half exists (ODDRESULT with the base name t)\n"));
        const RunResult odd = run(b, ref, reversed, "ODDRESULT,MKLGODD,FFTLGODD,MKAK,FFTAK");
        ASSERT_EQ(odd.status, 0) << odd.err;
        EXPECT_EQ(reportOf(odd.out), reportOf(whole.out)) << b.name;
    }
}

// A companion file left by a run with another prime under the same base
// name is refused, with no fall-back to the record file beside it.
TEST(Compute, CompanionOfAnotherPrimeIsRefused)
{
    const Build& b = builds[1];
    ScratchDir scratch;
    const std::string dir = runDir(scratch, "q", reference(11));
    ASSERT_EQ(run(b, reference(11), dir, "COMPUTE").status, 0);
    writeFile(dir + "/divfile.res", divfile(reference(13).divisors));
    const RunResult r = run(b, reference(13), dir, "MKLGODD");
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("readHalfRecord(): t-oddresult.aux belongs to q = 11, not to q = 13. Giving up\n"));
    EXPECT_THAT(r.out, Not(HasSubstr("*** RESULTS:")));
    EXPECT_FALSE(fileExists(dir + "/gammaKrResults-13.csv"));
}
