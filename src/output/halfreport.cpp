/*
 * Prints to standard output what a run shows about one half of the characters: a line before the
 * scan, then a block of diagnostics, the result and the elapsed time. Both entry points branch on
 * the parity, since the odd half has values the even one lacks. The small helpers fix the line
 * layout, and number texts come from formatText with the build's formats.
 */
#include "output/halfreport.h"

#include "output/texts.h"
#include "type/type.h"

#include <cstdio>

namespace {

// An empty text still leaves the label and its line end, so the next label starts on a fresh line.
void printValue(const char* label, Real x) { std::printf("%s%s\n", label, formatText(texts.diag, x).c_str()); }

// One number of a result line; a text the quad build leaves out is not
// printed.
void printNumber(const RealFormat& f, Real x)
{
    std::fputs(formatText(f, x).c_str(), stdout);
}

// "\n *** First: oddresult = <value>, (res = <raw sum>)" and its even twin.
void printResultLine(const char* head, Real value, Real rawSum)
{
    std::fputs(head, stdout);
    printNumber(texts.result, value);
    std::fputs(texts.rawSumOpening, stdout);
    printNumber(texts.rawSum, rawSum);
    std::fputs(")\n", stdout);
}

// The three index lines of one quantity's extremes.
void printIndexes(const char* heading, const char* minLabel, long kmin, const char* maxLabel, long kmax)
{
    // The headings passed in end in a line end and one blank, so the minimum's line is indented by
    // one column and the maximum's is not.
    std::printf("%s", heading);
    std::printf("%s%ld\n", minLabel, kmin);
    std::printf("%s%ld\n", maxLabel, kmax);
}

}  // namespace

void announceResult(Parity parity)
{
    if (parity == Parity::odd) {
        std::printf("%s", "Computing the sum and minmax over odd characters");
        // The text has no line end, so buffered output could hold it back until after the scan
        // without this flush.
        std::fflush(stdout);
    } else {
        std::printf("Computing the sum and minmax over even characters ...");
    }
}

void printResult(const HalfResult& h)
{
    const ResultRecord& r = h.record;
    if (h.parity == Parity::odd) {
        printIndexes("\n *** indexes for minimal and maximal odd characters L'/L (1,chi) \n ", "chiminodd index = ",
                     r.kmin, "chimaxodd index = ", r.kmax);
        // The Kummer values and log h1 belong to the odd half alone; computeReport likewise takes
        // them from the odd record.
        printValue("Kummer_realcorrection = ", h.realCorrection);
        printValue("Kummer_res = ", h.kummerRes);
        printValue("Kummer (r) = ", r.Kummer);
        printValue("log r = ", h.logR);
        printValue("H_correction = ", h.hCorrection);
        printValue("log h1 = ", r.logh1);
        printValue("log Pi_odd = ", r.logPi);
        printIndexes("\n *** indexes for minimal and maximal odd characters L (1,chi) \n ", "chiminoddL index = ",
                     r.kminL, "chimaxoddL index = ", r.kmaxL);
        printIndexes("\n *** indexes for minimal and maximal odd characters L'(1,chi) \n ",
                     "chiminoddLprime index = ", r.kminLprime, "chimaxoddLprime index = ", r.kmaxLprime);
        printResultLine("\n *** First: oddresult = ", r.res, h.rawSum);
        print_time("OddResult computation", h.start, h.end);
    } else {
        // An index of 0 is printed as it stands, while the JSON results turn it into null.
        printIndexes("\n *** indexes for minimal and maximal even characters L'/L (1,chi) \n ",
                     "chimineven index = ", r.kmin, "chimaxeven index = ", r.kmax);
        printIndexes("\n *** indexes for minimal and maximal even characters L(1,chi) \n ", "chiminevenL index = ",
                     r.kminL, "chimaxevenL index = ", r.kmaxL);
        printIndexes("\n *** indexes for minimal and maximal even characters L'(1,chi) \n ",
                     "chiminevenLprime index = ", r.kminLprime, "chimaxevenLprime index = ", r.kmaxLprime);
        // computeReport adds this to the odd half's logPi and forms Pi as exp(-sum).
        printValue("log Pi_even = ", r.logPi);
        printResultLine("\n *** Second: evenresult = ", r.res, h.rawSum);
        print_time("EvenResult computation", h.start, h.end);
    }
    // Pushes the finished block out even when output goes to a file or pipe, so a later abort
    // cannot lose it.
    std::fflush(stdout);
}
