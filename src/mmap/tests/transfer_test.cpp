/*
 * Tests the scaled transform loaders and the tools that read, write and print raw arrays, on
 * inputs small enough to check by hand. Tests that touch files construct a ScratchDir before they
 * write any. Successful calls are compared exactly, by value, by byte or by captured text. Refused
 * calls run as death tests, because the functions end the process with status 1 instead of
 * returning an error. Where the result depends on the precision of Real, the expectation branches
 * on prof::isQuad.
 */
#include "mmap/mmap.h"

#include "mmap/tests/arrays.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace arrays;

namespace {

// Passed as the loaders' third argument, which both leave unnamed and unused; the element size
// they work with is that of Complex itself.
constexpr uint64_t C = sizeof(Complex);

// The example transform: every component a small multiple of n = 4, so
// every quotient is exact.
const std::vector<Value> example{{4, -8}, {0, 4}, {2, 2}, {-4, 0}};

// One row per loader, so that each test states its expectation once: the real parts agree between
// the two, and imSign multiplies the expected imaginary part.
struct Load {
    const char* what;
    Complex* (*load)(Complex*, int64_t, uint64_t, const char*, const char*);
    Real imSign;  // +1 plain copy, -1 conjugate
};
const Load loads[] = {
    {"normalise", copyAndNormalizeFFTFileInMappedFile, 1},
    {"conjugate", coniugateAndDivideFFTFileInMappedFile, -1},
};

// Returns what write prints to a stream held in memory, so that functions taking a FILE* can be
// compared as strings.
std::string memText(const std::function<void(FILE*)>& write)
{
    char* buf = nullptr;
    std::size_t size = 0;
    FILE* f = open_memstream(&buf, &size);
    write(f);
    // The close flushes the stream and brings buf and size up to date; neither may be read before
    // it. The buffer outlives the stream and is the caller's to free.
    std::fclose(f);
    std::string s(buf, size);
    std::free(buf);
    return s;
}

}  // namespace

TEST(LoadScaled, DividesByTheLengthAndReleasesTheSource)
{
    ScratchDir dir;
    writeFile("run-fftS", elementBytes(example));
    // The example over 4, for instance (4, -8) to (1, -2) and (2, 2) to (0.5, 0.5). A quarter is a
    // power of two, so dividing and multiplying by the reciprocal give the same bits in either
    // build.
    const Value normalised[] = {{1, -2}, {0, 1}, {RL(0.5), RL(0.5)}, {-1, 0}};
    for (const Load& l : loads) {
        std::vector<Complex> out(4);
        ASSERT_EQ(l.load(out.data(), 4, C, "run", "-fftS"), out.data());
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(out[i][0], normalised[i].re) << l.what << i;
            // Negative zero compares equal to zero, so this cannot tell the two loaders apart at
            // the last element; the sign bit is checked separately below.
            EXPECT_EQ(out[i][1], l.imSign * normalised[i].im) << l.what << i;
        }
        // The conjugate of a zero imaginary part is a negative zero.
        EXPECT_EQ(std::signbit(static_cast<double>(out[3][1])), l.imSign < 0) << l.what;
        // The loader unmaps its source before it returns, so no mapping of the file may remain
        // while out is still in use.
        EXPECT_EQ(mappingsOf("/run-fftS"), 0) << l.what;
    }
}

TEST(LoadScaled, QuadMultipliesByTheReciprocalExtDivides)
{
    // 5 / 3 against 5 * (1/3) with each operation rounded to the build's
    // precision, from mpmath (mp.prec = 113 and 64; inv = mpf(1)/3;
    // (mpf(5)*inv).man_exp and (mpf(5)/3).man_exp):
    //   binary128: 5*(1/3) = 0xd555555555555555555555555555 * 2^-111,
    //              5/3     = 0x1aaaaaaaaaaaaaaaaaaaaaaaaaaab * 2^-112 (one ulp more);
    //   x87:       5*(1/3) = 0x6aaaaaaaaaaaaaab * 2^-62,
    //              5/3     = 0xd555555555555555 * 2^-63 (one ulp less).
    // The quad build's relaxed arithmetic gives the product, the extended
    // build the quotient.
    ScratchDir dir;
    writeFile("b-x", elementBytes({{5, 5}, {3, -3}, {0, 0}}));
    Real expected;
    // The loader chooses its arithmetic by prof::relaxed, this test by prof::isQuad: the expected
    // values hold only while the two settings go together.
    if constexpr (prof::isQuad)
        expected = RL(0xd555555555555555555555555555p-111);
    else
        expected = RL(0xd555555555555555p-63);
    for (const Load& l : loads) {
        std::vector<Complex> out(3);
        l.load(out.data(), 3, C, "b", "-x");
        EXPECT_EQ(out[0][0], expected) << l.what;
        EXPECT_EQ(out[0][1], l.imSign * expected) << l.what;
        // 3 * (1/3) rounds back to exactly 1 although 1/3 is inexact, so both ways of computing
        // agree here.
        EXPECT_EQ(out[1][0], RL(1.0));
        // The source holds -3, so the plain copy gives -1 and the conjugate +1.
        EXPECT_EQ(out[1][1], -l.imSign);
    }
}

TEST(LoadScaled, EndsTheProcessOnAnyError)
{
    ScratchDir dir;
    writeFile("run-fftS", elementBytes(example));
    Complex out[5];
    // Each case spoils one argument and leaves the others valid, so the message shows which check
    // refused it.
    const struct {
        Complex* destination;
        int64_t n;
        const char* basename;
        const char* name;
        std::string err;
    } cases[] = {
        {nullptr, 4, "run", "-fftS",
         "copyFileInMappedFile(): destination array == NULL. Giving up\n"},
        {out, 0, "run", "-fftS", "copyFileInMappedFile(): destination array size < 1. Giving up\n"},
        {out, 4, nullptr, "-fftS", "copyFileInMappedFile(): input basename == NULL. Giving up\n"},
        {out, 4, "run", nullptr, "copyFileInMappedFile(): input suffix == NULL. Giving up\n"},
        // The file is shorter than n elements.
        {out, 5, "run", "-fftS",
         "mapRO_File2Array(): ERROR: size of run-fftS smaller than arraySize (5 < 128/32)\n"},
    };
    for (const Load& l : loads)
        for (const auto& c : cases)
            EXPECT_EXIT(l.load(c.destination, c.n, C, c.basename, c.name),
                        ::testing::ExitedWithCode(1), exactly(c.err))
                << l.what;
}

TEST(RealValues, ReadWithAndWithoutHeader)
{
    ScratchDir dir;
    // 1 + 2^-60 needs more than a double's 53 bits: the extended build
    // keeps only the double nearest it, 1.
    const Real fine = RL(1.0) + RL(0x1p-60);
    const Real values[] = {RL(13.75), fine, RL(-0.5), RL(3.0)};
    writeFile("v", bytesOf(values, sizeof values));
    const char* readLine = prof::isQuad ? "\nRead %d float128\n" : "\nRead %d doubles\n";

    const Real kept = prof::isQuad ? fine : RL(1.0);
    const struct {
        // With 1 the first value is compared with q and not stored; with 0 it is data and q is not
        // looked at. The count printed is therefore 3 or 4.
        int header;
        std::vector<Real> values;
    } cases[] = {
        {1, {kept, RL(-0.5), RL(3.0)}},  // the header 13.75 truncates to q = 13
        {0, {RL(13.75), kept, RL(-0.5), RL(3.0)}},
    };
    for (const auto& c : cases) {
        Real out[4] = {};
        CaptureOutput cap;
        cap.start();
        readLongDoubleValues(out, 13, c.header, "v");
        cap.stop();
        char line[64];
        std::snprintf(line, sizeof line, readLine, static_cast<int>(c.values.size()));
        EXPECT_EQ(cap.out(), line);
        for (std::size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(out[i], c.values[i]) << c.header << i;
    }

    Real out[4];
    EXPECT_EXIT(readLongDoubleValues(out, 14, 1, "v"), ::testing::ExitedWithCode(1),
                exactly("q=14, dummy=13. Giving up!\n"));
    EXPECT_EXIT(readLongDoubleValues(nullptr, 13, 1, "v"), ::testing::ExitedWithCode(1),
                "^data is null!\n$");
    EXPECT_EXIT(readLongDoubleValues(out, 13, 1, "nofile"), ::testing::ExitedWithCode(1),
                exactly("Can't open nofile: No such file or directory\n"));
    // A header that is no unsigned integer is no q.
    const Real negative[] = {RL(-3.0)};
    writeFile("neg", bytesOf(negative, sizeof negative));
    // The reader checks the range before converting, since converting -3 to an unsigned integer is
    // undefined. The pattern fixes only the end of the message.
    EXPECT_EXIT(readLongDoubleValues(out, 13, 1, "neg"), ::testing::ExitedWithCode(1),
                "Giving up!\n$");
}

TEST(RealValues, WriteAllOrEndTheProcess)
{
    ScratchDir dir;
    const Real values[] = {RL(1.5), RL(-2.0), RL(0x1p-100)};
    CaptureOutput cap;
    cap.start();
    writeRealValues(values, 3, "w");
    cap.stop();
    // The array goes to the file as raw memory, with no header and no conversion, so the bytes
    // must match exactly.
    EXPECT_EQ(readFile("w"), bytesOf(values, sizeof values));
    EXPECT_EQ(cap.out(), "\nWrited 3 doubles\n");

    const std::string who = prof::isQuad ? "writeFloat128Values()" : "writeLongDoubleValues()";
    EXPECT_EXIT(writeRealValues(nullptr, 3, "w"), ::testing::ExitedWithCode(1),
                exactly(who + ": data == NULL. Giving up!\n"));
    EXPECT_EXIT(writeRealValues(values, 3, "nodir/w"), ::testing::ExitedWithCode(1),
                exactly(who + ": Can't open file nodir/w: No such file or directory\n"));
    // Three values fit the stream's buffer: the full disk shows at the close.
    EXPECT_EXIT(writeRealValues(values, 3, "/dev/full"), ::testing::ExitedWithCode(1),
                exactly(who + ": Can't write array on file /dev/full: No space left on device\n"));
}

TEST(ComplexArray, ReadsCountElements)
{
    ScratchDir dir;
    const std::string bytes = elementBytes(example);
    writeFile("c", bytes);
    Complex out[4];
    EXPECT_EQ(readComplexArray(out, 4, "c"), 0);
    EXPECT_EQ(bytesOf(out, sizeof out), bytes);

    // The file holds four elements, so the read comes up short. Reaching the end of a file is no
    // system error, so the reason after the colon is left open.
    EXPECT_EXIT(readComplexArray(out, 5, "c"), ::testing::ExitedWithCode(1),
                std::string("^") + literally("Can't read array on file c: ") + ".*\n$");
    EXPECT_EXIT(readComplexArray(out, 4, "nofile"), ::testing::ExitedWithCode(1),
                exactly("Can't open file nofile: No such file or directory\n"));
    EXPECT_EXIT(readComplexArray(nullptr, 4, "c"), ::testing::ExitedWithCode(1),
                exactly("read_FFTWL_Comples_Array(): data == NULL. Giving up!\n"));
}

TEST(Dumps, OneComponentPerLine)
{
    const Complex z[] = {{RL(0.5), RL(-2.0)}};
    const Real r[] = {RL(1.5), RL(0.0)};
    // The quad build's fstr text: sign, 28 decimals, 42 columns; the
    // extended build's "%Lf": six decimals.
    const auto text = [](const char* digits, const char* six) {
        // The quad text has 31 characters (sign, digit, point, 28 decimals) and is padded on the
        // right with 11 blanks.
        if (!prof::isQuad) return std::string(six) + "\n";
        std::string t(digits);
        t.resize(42, ' ');
        return t + "\n";
    };
    CaptureOutput cap;
    cap.start();
    prntc(z, 1);
    prntr(r, 2);
    cap.stop();
    EXPECT_EQ(cap.out(), text("+0.5000000000000000000000000000", "0.500000") +
                             text("-2.0000000000000000000000000000", "-2.000000") +
                             text("+1.5000000000000000000000000000", "1.500000") +
                             text("+0.0000000000000000000000000000", "0.000000"));
}

TEST(Dumps, ComplexVectorTakesEveryStepthElement)
{
    // The 9s stand at the indices a step of 2 skips, so a wrong stride would show in the text.
    const Complex v[] = {{1, -2}, {9, 9}, {RL(0.5), 0}, {9, 9}, {-3, RL(0.25)}};
    std::string e0, e2, e4;
    if constexpr (prof::isQuad) {
        const auto f = [](const char* digits) {
            std::string t(digits);
            t.resize(42, ' ');
            return t;
        };
        e0 =
            f("+1.0000000000000000000000000000") + " " + f("-2.0000000000000000000000000000") + "i";
        e2 =
            f("+0.5000000000000000000000000000") + " " + f("+0.0000000000000000000000000000") + "i";
        e4 =
            f("-3.0000000000000000000000000000") + " " + f("+0.2500000000000000000000000000") + "i";
    } else {
        // Only the imaginary part is printed with a forced sign, hence +0.000000E+00 beside an
        // unsigned 5.000000E-01.
        e0 = "1.000000E+00 -2.000000E+00i";
        e2 = "5.000000E-01 +0.000000E+00i";
        e4 = "-3.000000E+00 +2.500000E-01i";
    }
    // Indices 0, 2 and 4 are printed; after 4 the next would be 6, not below 5, so the bracket
    // closes there.
    EXPECT_EQ(memText([&](FILE* f) { printcomplexvector(v, 0, 2, 5, "v", f); }),
              "v = [ " + e0 + ", " + e2 + ", " + e4 + " ]\n");
    // The bracket closes after the last index below end.
    EXPECT_EQ(memText([&](FILE* f) { printcomplexvector(v, 0, 2, 4, "w", f); }),
              "w = [ " + e0 + ", " + e2 + " ]\n");
    // With first equal to end the loop does not run, and the closing bracket is written only along
    // with a last element.
    EXPECT_EQ(memText([&](FILE* f) { printcomplexvector(v, 3, 1, 3, "u", f); }), "u = [ ");
}
