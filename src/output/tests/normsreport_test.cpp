// The printed lines of an accuracy measure: every member on its own line,
// in the build's number texts.
#include "output/normsreport.h"

#include "support/scratch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// How a build writes the numbers of the norm lines, written out by hand
// from its formats: quad "%+-#*.28Qf" and "%+-#*.28QE" in 42 columns, ext
// "%32.30LE" for both (no column is padded: the text is longer).
struct Shape {
    bool sign;        // a leading '+'
    bool exponent;    // d.ddd...E+xx rather than fixed point
    int decimals;
    std::size_t columns;  // padded with blanks on the right to this width
};
struct NormShapes {
    Shape value, precision;
};
constexpr NormShapes quadShapes{{true, false, 28, 42}, {true, true, 28, 42}};
constexpr NormShapes extShapes{{false, true, 30, 0}, {false, true, 30, 0}};
constexpr const NormShapes& shapes = prof::select(quadShapes, extShapes);

// The text of a small positive integer k (below 10^10) in the shape.
std::string text(int k, const Shape& shape)
{
    const std::string digits = std::to_string(k);
    const std::size_t whole = shape.exponent ? 1 : digits.size();
    std::string t = shape.sign ? "+" : "";
    t += digits.substr(0, whole) + "." + digits.substr(whole);
    t.append(static_cast<std::size_t>(shape.decimals) - (digits.size() - whole), '0');
    if (shape.exponent) t += "E+0" + std::to_string(digits.size() - 1);
    if (t.size() < shape.columns) t.append(shape.columns - t.size(), ' ');
    return t;
}

// k as a norm, and as an inverse precision.
std::string numberText(int k) { return text(k, shapes.value); }
std::string precisionText(int k) { return text(k, shapes.precision); }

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
    // 1.5e-34 rounded to the build's Real: exactly 1.5e-34 to 29 digits in
    // binary128, 1.4999999999999999999...e-34 in x87 extended.
    EXPECT_THAT(cap.out(), ::testing::HasSubstr(prof::select("NDIFF_2 / NBASE_2 = +1.5000000000000000000000000000E-34",
                                                             "NDIFF_2 / NBASE_2 = 1.4999999999999999999")));
}
