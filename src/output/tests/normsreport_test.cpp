// The printed lines of an accuracy measure: every member on its own line,
// in the build's number texts.
#include "output/normsreport.h"

#include "support/scratch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// The text of a small positive integer k in the norm lines, built by hand:
// quad "%+-#*.28Qf" in 42 columns, ext "%32.30LE".
std::string numberText(int k)
{
    if constexpr (prof::isQuad) {
        std::string t(1, '+');
        t += std::to_string(k);
        t += '.';
        t.append(28, '0');
        t.append(42 - t.size(), ' ');
        return t;
    } else {
        const std::string digits = std::to_string(k);
        std::string mantissa = digits.substr(0, 1) + "." + digits.substr(1);
        mantissa += std::string(32 - mantissa.size(), '0');
        return mantissa + "E+0" + std::to_string(digits.size() - 1);
    }
}

// The text of an inverse precision k (1 <= k < 100) in this build: the
// quad build prints these in exponent form too, "%+-#*.28QE" in 42 columns.
std::string precisionText(int k)
{
    if (!prof::isQuad) return numberText(k);
    char text[64];
    std::snprintf(text, sizeof text, "+%-41s", (std::to_string(k / 10) + "." + std::to_string(k % 10) +
                                                std::string(27, '0') + "E+01").c_str());
    return text;
}

}  // namespace

TEST(NormsReport, PrintedLinesAndFormats)
{
    // Each member a different integer, to see each land on its own line.
    const Norms m{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    auto v = [](int k) { return numberText(k) + "\n"; };
    auto p = [](int k) { return precisionText(k) + "\n"; };
    const std::string main = "Measures for S\n"
                             " NDIFF_2 = Norm2(S - fft(fft(S)) = " + v(1) +
                             " NBASE_2 = Norm2(S) = " + v(2) +
                             " Inverse precision for S in Norm2: NDIFF_2 / NBASE_2 = " + p(13) +
                             " NDIFF_1 = Norm1(S - fft(fft(S)) = " + v(5) +
                             " NBASE_1 = Norm1(S) = " + v(6) +
                             " Inverse precision for S in Norm1: NDIFF_1 / NBASE_1 = " + p(14) +
                             " NDIFF_0 = Norm00(S - fft(fft(S)) = " + v(9) +
                             " NBASE_0 = Norm00(S) = " + v(10) +
                             " Inverse precision for S in Norm0: NDIFF_0 / NBASE_0 = " + p(15);
    const std::string split = " NBASE_2_even = Norm2(S_even)  = " + v(3) +
                              " NBASE_2_odd  = Norm2(S_odd)   = " + v(4) +
                              " NBASE_1_even = Norm1(S_even)  = " + v(7) +
                              " NBASE_1_odd  = Norm1(S_odd)   = " + v(8) +
                              " NBASE_0_even = Norm00(S_odd)  = " + v(11) +
                              " NBASE_0_odd  = Norm00(S_even) = " + v(12);
    for (int withSplit : {0, 1}) {
        CaptureOutput cap;
        cap.start();
        printMeasure("S", stdout, withSplit, m);
        cap.stop();
        EXPECT_EQ(cap.out(), main + (withSplit ? split : "") + "\n");
    }
}

// An inverse precision near the quad build's eps keeps its digits.
TEST(NormsReport, InversePrecisionNearEpsShowsItsDigits)
{
    Norms m{};
    m.invprec2 = RL(1.5e-34);
    CaptureOutput cap;
    cap.start();
    printMeasure("S", stdout, 0, m);
    cap.stop();
    EXPECT_THAT(cap.out(), ::testing::HasSubstr(prof::isQuad ? "NDIFF_2 / NBASE_2 = +1.5000000000000000000000000000E-34"
                                                  : "NDIFF_2 / NBASE_2 = 1.4999999999999999999"));
}
