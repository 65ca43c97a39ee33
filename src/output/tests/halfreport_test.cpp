// The printed block of a scanned half: the lines in order, each value
// under its label, in the build's number texts.  The inputs are single
// characters whose results are exact small integers.
#include "output/halfreport.h"
#include "output/texts.h"
#include "results/results.h"
#include "results/tests/scaninput.h"

#include "support/scratch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using ::testing::HasSubstr;

namespace {

using namespace scaninput;

// What a run prints for a half: the announcement, then the block of the
// scanned value.  The scan itself prints nothing.
std::string shown(Parity parity, const std::vector<Cx>& X, const std::vector<Cx>& Y, int64_t q,
                  const std::vector<int64_t>& divisors)
{
    // A first capture goes around the scan alone, so that anything the scan printed shows up here
    // and cannot mix with the block captured further down.
    CaptureOutput quiet;
    quiet.start();
    const HalfResult r = parity == Parity::odd ? odd(X, Y, q, divisors) : even(X, Y, q, divisors);
    quiet.stop();
    // EXPECT rather than ASSERT: gtest's fatal assertions return without a value, which a function
    // returning a string cannot do.
    EXPECT_EQ(quiet.out(), "") << "the scan printed";
    CaptureOutput cap;
    cap.start();
    announceResult(parity);
    printResult(r);
    cap.stop();
    return cap.out();
}

}  // namespace

// One odd and one even half go through the scan and the printing together, first for the order of
// the lines and then for the exact text of the result line.
TEST(HalfReport, PrintTheirBlocksAndResultLines)
{
    // q = 3 has two characters, of which one is odd: entry 0 of the input is printed as index 1,
    // both as minimum and as maximum.
    const std::string oddOut = shown(Parity::odd, {c(3)}, {c(1)}, 3, {1, 2});  // res = 3, raw sum 1
    // Labels that end in "= " leave their value unchecked here; parts that run across a line end
    // also pin the blank lines and the index between them.
    const std::vector<std::string> oddOrder = {
        "Computing the sum and minmax over odd characters\n *** indexes for minimal and maximal odd characters L'/L (1,chi) \n chiminodd index = 1\n",
        "chimaxodd index = 1\n", "Kummer_realcorrection = ", "Kummer_res = ", "Kummer (r) = ", "log r = ",
        "H_correction = ", "log h1 = ", "log Pi_odd = ",
        "\n\n *** indexes for minimal and maximal odd characters L (1,chi) \n chiminoddL index = 1\n",
        "chimaxoddL index = 1\n",
        "\n *** indexes for minimal and maximal odd characters L'(1,chi) \n chiminoddLprime index = 1\n",
        "chimaxoddLprime index = 1\n\n *** First: oddresult = ", "OddResult computation\n"};
    // What the line labels "res" is the raw sum (1), while the result itself (3) follows
    // "oddresult". The quad text has a forced sign and blanks up to a fixed width; the extended
    // text has neither and gives the raw sum fewer decimals than the result.
    const std::string oddLine = prof::select(
        " *** First: oddresult = +3.000000000000000000000000000000             ,  (res = +1.000000000000000000000000000000             )\n",
        " *** First: oddresult = 3.000000000000000000000000000000, (res = 1.0000000000000000000000000000)\n");

    // The even half of q = 5 holds chi_0 in entry 0, which is no candidate for an extreme, so
    // entry 1, printed as index 2, is both minimum and maximum.
    const std::string evenOut = shown(Parity::even, {c(0), c(1)}, {c(0), c(-4)}, 5, {1, 2, 4});  // res = -2, raw sum -4
    const std::vector<std::string> evenOrder = {
        "Computing the sum and minmax over even characters ...\n *** indexes for minimal and maximal even characters L'/L (1,chi) \n chimineven index = 2\n",
        "chimaxeven index = 2\n",
        "\n *** indexes for minimal and maximal even characters L(1,chi) \n chiminevenL index = 2\n",
        "chimaxevenL index = 2\n",
        "\n *** indexes for minimal and maximal even characters L'(1,chi) \n chiminevenLprime index = 2\n",
        "chimaxevenLprime index = 2\nlog Pi_even = ", "\n *** Second: evenresult = ", "EvenResult computation\n"};
    const std::string evenLine = prof::select(
        " *** Second: evenresult = -2.000000000000000000000000000000             ,  (res = -4.000000000000000000000000000000             )\n",
        " *** Second: evenresult = -2.000000000000000000000000000000, (res = -4.0000000000000000000000000000)\n");
    // The members are references, so the strings and vectors named above must outlive this table.
    const struct {
        const std::string& out;
        const std::vector<std::string>& order;
        const std::string& line;
    } halves[] = {{oddOut, oddOrder, oddLine}, {evenOut, evenOrder, evenLine}};
    for (const auto& h : halves) {
        std::size_t at = 0;
        for (const std::string& part : h.order) {
            const std::size_t found = h.out.find(part, at);
            // This has to stop the test: npos plus the length of the part would wrap round to a
            // small offset, and the search would go on from there.
            ASSERT_NE(found, std::string::npos) << "missing or out of order: " << part << "\nin\n" << h.out;
            at = found + part.size();
        }
        EXPECT_THAT(h.out, HasSubstr(h.line));
    }
}

// Each value of a scanned half is printed under its own label: a value
// with distinct members shows which member each line took.
TEST(HalfReport, PrintEachValueUnderItsLabel)
{
    // Filled by hand, without a scan: no two members set within a half share a value, so a line
    // that took the wrong member shows a wrong number.
    HalfResult odd;
    odd.parity = Parity::odd;
    odd.realCorrection = 1, odd.kummerRes = 2, odd.record.Kummer = 3, odd.logR = 4, odd.hCorrection = 5;
    odd.record.logh1 = 6, odd.record.logPi = 7, odd.record.res = 8, odd.rawSum = 9;
    odd.record.kmin = 11, odd.record.kmax = 13, odd.record.kminL = 15, odd.record.kmaxL = 17;
    odd.record.kminLprime = 19, odd.record.kmaxLprime = 21;
    HalfResult even;
    even.parity = Parity::even;
    // Only members that the even block prints are set; the Kummer values, the H correction and log
    // h1 have lines in the odd block alone.
    even.record.logPi = 7, even.record.res = 8, even.rawSum = 9;
    even.record.kmin = 12, even.record.kmax = 14, even.record.kminL = 16, even.record.kmaxL = 18;
    even.record.kminLprime = 20, even.record.kmaxLprime = 22;
    const struct {
        const HalfResult& half;
        std::vector<std::pair<std::string, Real>> shown;
    } cases[] = {
        {odd,
         {{"chiminodd index = ", 11}, {"chimaxodd index = ", 13}, {"Kummer_realcorrection = ", 1},
          {"Kummer_res = ", 2}, {"Kummer (r) = ", 3}, {"log r = ", 4}, {"H_correction = ", 5}, {"log h1 = ", 6},
          {"log Pi_odd = ", 7}, {"chiminoddL index = ", 15}, {"chimaxoddL index = ", 17},
          {"chiminoddLprime index = ", 19}, {"chimaxoddLprime index = ", 21}, {"oddresult = ", 8}, {"(res = ", 9}}},
        {even,
         {{"chimineven index = ", 12}, {"chimaxeven index = ", 14}, {"chiminevenL index = ", 16},
          {"chimaxevenL index = ", 18}, {"chiminevenLprime index = ", 20}, {"chimaxevenLprime index = ", 22},
          {"log Pi_even = ", 7}, {"evenresult = ", 8}, {"(res = ", 9}}},
    };
    for (const auto& c : cases) {
        CaptureOutput cap;
        cap.start();
        printResult(c.half);
        cap.stop();
        std::size_t at = 0;
        for (const auto& [label, value] : c.shown) {
            const std::size_t found = cap.out().find(label, at);
            ASSERT_NE(found, std::string::npos) << "missing or out of order: " << label << "\nin\n" << cap.out();
            at = found + label.size();
            // The number is read right behind its label. Exact equality holds because small
            // integers survive printing and parsing unchanged.
            EXPECT_EQ(prof::parseReal(cap.out().c_str() + at, nullptr), value) << label;
        }
    }
}

// The quad build leaves a result value out when its text needs 512
// characters or more (about 10^479 and above); the rest of the line stays.
TEST(HalfReport, QuadLeavesOutResultTextsOf512Characters)
{
    if (!texts.result.omitLong) GTEST_SKIP() << "this build prints every value";
    // 1e480 has 481 digits before the point; with sign, point and 30 decimals that makes 513
    // characters. Half of it, 5e479, still needs 512, just enough to be left out.
    const Real huge = prof::rexp(RL(480.0) * prof::rlog(RL(10.0)));  // 1e480
    const std::string evenOut = shown(Parity::even, {c(0), c(1)}, {c(0), c(huge)}, 5, {1, 2, 4});
    // The padding goes with the number, while the labels, the comma and the bracket stay.
    EXPECT_THAT(evenOut, HasSubstr("\n *** Second: evenresult = ,  (res = )\n"));
}
