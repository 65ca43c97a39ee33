#include "storage/mmap.h"

#include "storage/tests/arrays.h"
#include "support/scratch.h"
#include "support/status.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

using namespace arrays;

namespace {

constexpr uint64_t C = sizeof(Complex);

// The example transform: every component a small multiple of n = 4, so
// every quotient is exact.
const std::vector<Value> example{{4, -8}, {0, 4}, {2, 2}, {-4, 0}};

struct Load {
    const char* what;
    Status (*load)(Complex*, int64_t, uint64_t, const char*, const char*);
    Real imSign;  // +1 plain copy, -1 conjugate
};
const Load loads[] = {
    {"normalise", copyAndNormalizeFFTFileInMappedFile, 1},
    {"conjugate", coniugateAndDivideFFTFileInMappedFile, -1},
};

std::string memText(const std::function<void(FILE*)>& write)
{
    char* buf = nullptr;
    std::size_t size = 0;
    FILE* f = open_memstream(&buf, &size);
    write(f);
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
    const Value normalised[] = {{1, -2}, {0, 1}, {RL(0.5), RL(0.5)}, {-1, 0}};
    for (const Load& l : loads) {
        std::vector<Complex> out(4);
        ASSERT_TRUE(said(l.load(out.data(), 4, C, "run", "-fftS")));
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(out[i][0], normalised[i].re) << l.what << i;
            EXPECT_EQ(out[i][1], l.imSign * normalised[i].im) << l.what << i;
        }
        // The conjugate of a zero imaginary part is a negative zero.
        EXPECT_EQ(std::signbit(static_cast<double>(out[3][1])), l.imSign < 0) << l.what;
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
    if constexpr (prof::isQuad)
        expected = RL(0xd555555555555555555555555555p-111);
    else
        expected = RL(0xd555555555555555p-63);
    for (const Load& l : loads) {
        std::vector<Complex> out(3);
        ASSERT_TRUE(said(l.load(out.data(), 3, C, "b", "-x")));
        EXPECT_EQ(out[0][0], expected) << l.what;
        EXPECT_EQ(out[0][1], l.imSign * expected) << l.what;
        EXPECT_EQ(out[1][0], RL(1.0));
        EXPECT_EQ(out[1][1], -l.imSign);
    }
}

TEST(LoadScaled, RefusesBadArgumentsAndShortFiles)
{
    ScratchDir dir;
    writeFile("run-fftS", elementBytes(example));
    Complex out[5];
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
        for (const auto& c : cases) EXPECT_EQ(l.load(c.destination, c.n, C, c.basename, c.name).message(), c.err) << l.what;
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
        const bool read = said(readLongDoubleValues(out, 4, 13, c.header, "v"));
        cap.stop();
        EXPECT_TRUE(read) << cap.err();
        char line[64];
        std::snprintf(line, sizeof line, readLine, static_cast<int>(c.values.size()));
        EXPECT_EQ(cap.out(), line);
        for (std::size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(out[i], c.values[i]) << c.header << i;
    }

    Real out[4];
    EXPECT_EQ(readLongDoubleValues(out, 4, 14, 1, "v").message(), "q=14, dummy=13. Giving up!\n");
    EXPECT_EQ(readLongDoubleValues(nullptr, 4, 13, 1, "v").message(), "data is null!\n");
    EXPECT_EQ(readLongDoubleValues(out, 4, 13, 1, "nofile").message(), "Can't open nofile: No such file or directory\n");
    // A header that is no unsigned integer is no q.
    const Real negative[] = {RL(-3.0)};
    writeFile("neg", bytesOf(negative, sizeof negative));
    EXPECT_EQ(readLongDoubleValues(out, 4, 13, 1, "neg").message(), "q=13, dummy=0. Giving up!\n");
}

// The destination is as large as its caller says, and not one value more:
// a file that announces more values than it has room for is refused
// before any is stored, header or not, from a regular file or a stream.
TEST(RealValues, NeverWritePastTheDestination)
{
    ScratchDir dir;
    const Real values[] = {RL(13.0), RL(1.0), RL(2.0), RL(3.0)};
    writeFile("v", bytesOf(values, sizeof values));
    const Real sentinel = RL(-7.0);
    const struct {
        int header;
        uint64_t capacity;
        bool fits;
        const char* file;
    } cases[] = {
        {1, 3, true, "v"},   // three values after the header
        {1, 2, false, "v"},
        {0, 4, true, "v"},
        {0, 3, false, "v"},
        {0, 0, false, "v"},
        {0, 3, false, "/dev/stdin"},  // a pipe: its size is not known in advance
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " header " + std::to_string(c.header) + " capacity " +
                     std::to_string(c.capacity));
        Real out[5] = {sentinel, sentinel, sentinel, sentinel, sentinel};
        // The stream case reads the file through a pipe on standard input.
        FILE* pipe = nullptr;
        int saved = -1;
        if (std::string(c.file) == "/dev/stdin") {
            pipe = popen("cat v", "r");
            ASSERT_NE(pipe, nullptr);
            saved = dup(0);
            dup2(fileno(pipe), 0);
        }
        CaptureOutput cap;
        cap.start();
        const Status st = readLongDoubleValues(out, c.capacity, 13, c.header, c.file);
        cap.stop();
        if (pipe) {
            dup2(saved, 0);
            close(saved);
            pclose(pipe);
        }
        EXPECT_EQ(st.ok(), c.fits) << st.message();
        if (!c.fits) {
            EXPECT_THAT(st.message(), ::testing::HasSubstr("the destination has room for. Giving up!\n"));
            EXPECT_THAT(st.message(), ::testing::StartsWith(c.file));
        }
        // Nothing past the capacity is touched, whatever the outcome.
        for (uint64_t i = c.capacity; i < 5; ++i) EXPECT_TRUE(out[i] == sentinel) << i;
    }
    // The message names the count the file announces and the room.
    Real out[2];
    EXPECT_EQ(readLongDoubleValues(out, 2, 13, 1, "v").message(),
              "v holds 3 values, more than the 2 the destination has room for. Giving up!\n");
}

TEST(RealValues, WriteAllOrSayWhyNot)
{
    ScratchDir dir;
    const Real values[] = {RL(1.5), RL(-2.0), RL(0x1p-100)};
    CaptureOutput cap;
    cap.start();
    const bool written = said(writeRealValues(values, 3, "w"));
    cap.stop();
    EXPECT_TRUE(written);
    EXPECT_EQ(readFile("w"), bytesOf(values, sizeof values));
    EXPECT_EQ(cap.out(), "\nWrited 3 doubles\n");

    const std::string who = prof::writeRealValuesName;
    EXPECT_EQ(writeRealValues(nullptr, 3, "w").message(), who + ": data == NULL. Giving up!\n");
    EXPECT_EQ(writeRealValues(values, 3, "nodir/w").message(),
              who + ": Can't open file nodir/w: No such file or directory\n");
    // Three values fit the stream's buffer: the full disk shows at the close.
    EXPECT_EQ(writeRealValues(values, 3, "/dev/full").message(),
              who + ": Can't write array on file /dev/full: No space left on device\n");
}

TEST(ComplexArray, ReadsCountElements)
{
    ScratchDir dir;
    const std::string bytes = elementBytes(example);
    writeFile("c", bytes);
    Complex out[4];
    EXPECT_TRUE(said(readComplexArray(out, 4, "c")));
    EXPECT_EQ(bytesOf(out, sizeof out), bytes);

    Complex five[5];
    EXPECT_THAT(readComplexArray(five, 5, "c").message(), ::testing::StartsWith("Can't read array on file c: "));
    EXPECT_EQ(readComplexArray(out, 4, "nofile").message(), "Can't open file nofile: No such file or directory\n");
    EXPECT_EQ(readComplexArray(nullptr, 4, "c").message(), "read_FFTWL_Comples_Array(): data == NULL. Giving up!\n");
}

TEST(Dumps, OneComponentPerLine)
{
    const Complex z[] = {{RL(0.5), RL(-2.0)}};
    const Real r[] = {RL(1.5), RL(0.0)};
    // The quad build's fstr text: sign, 28 decimals, 42 columns; the
    // extended build's "%Lf": six decimals.
    const auto text = [](const char* digits, const char* six) {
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
        e0 = "1.000000E+00 -2.000000E+00i";
        e2 = "5.000000E-01 +0.000000E+00i";
        e4 = "-3.000000E+00 +2.500000E-01i";
    }
    EXPECT_EQ(memText([&](FILE* f) { printcomplexvector(v, 0, 2, 5, "v", f); }),
              "v = [ " + e0 + ", " + e2 + ", " + e4 + " ]\n");
    // The bracket closes after the last index below end.
    EXPECT_EQ(memText([&](FILE* f) { printcomplexvector(v, 0, 2, 4, "w", f); }),
              "w = [ " + e0 + ", " + e2 + " ]\n");
    EXPECT_EQ(memText([&](FILE* f) { printcomplexvector(v, 3, 1, 3, "u", f); }), "u = [ ");
}
