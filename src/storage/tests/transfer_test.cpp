#include "storage/mmap.h"

#include "storage/tests/arrays.h"
#include "support/scratch.h"
#include "support/status.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
// The load into an array of n elements in memory, copied out to out
// (nullptr: into an empty array).
Status normaliseInto(Complex* out, int64_t n, uint64_t, const char* basename, const char* name)
{
    Array destination;
    if (out)
        if (Status s = Array::inMemory("destination", n, &destination); !s) return s;
    const Status s = copyAndNormalizeFFTFileInMappedFile(destination, basename, name);
    if (out && s) std::memcpy(out, destination.data(), sizeof(Complex) * static_cast<std::size_t>(n));
    return s;
}

const Load loads[] = {
    {"normalise", normaliseInto, 1},
};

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
