// Array files filled by write calls from per-thread buffers.
#include "storage/arraywriter.h"

#include "arrays.h"
#include "support/scratch.h"
#include "support/threads.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <omp.h>
#include <unistd.h>

#include <cstring>
#include <vector>

// Blocks written by several threads, in any order, land at their own
// offsets, and the file holds the values' bytes alone: the spare bytes of
// the extended build's slots, filled with garbage in the buffer, come out
// zero.  The writer is made while one thread is in force and used by a
// team of three: each of the three needs a buffer of its own.
TEST(ArrayWriter, BlocksFromThreadsLandAtTheirOffsetsWithCleanSlots)
{
    ScratchDir dir;
    constexpr int64_t n = 1000, block = 64;
    const int fd = open("a.ld", O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    std::vector<arrays::Value> expected(n);
    for (int64_t m = 0; m < n; ++m) expected[static_cast<size_t>(m)] = {static_cast<Real>(m) + RL(0.25), -static_cast<Real>(m)};
    const ThreadCount one(1);
    ArrayWriter writer(fd, "a.ld", block);
    const ThreadCount three(3);
#pragma omp parallel for schedule(dynamic, 1)
    for (int64_t b = (n + block - 1) / block - 1; b >= 0; --b) {
        Complex* place = writer.buffer();
        std::memset(place, 0xA5, sizeof(Complex) * block);
        const int64_t m0 = b * block, m1 = m0 + block < n ? m0 + block : n;
        for (int64_t m = m0; m < m1; ++m) {
            place[m - m0][0] = expected[static_cast<size_t>(m)].re;
            place[m - m0][1] = expected[static_cast<size_t>(m)].im;
        }
        writer.write(place, m0, m1 - m0);
    }
    close(fd);
    EXPECT_TRUE(writer.status().ok());
    EXPECT_EQ(readFile("a.ld"), arrays::elementBytes(expected));
}

// A write that the system refuses (here: a descriptor open for reading
// only) is kept, named in the failure, and stops the writes after it.
TEST(ArrayWriter, ARefusedWriteIsReportedWithTheFileName)
{
    ScratchDir dir;
    writeFile("b.ld", "");
    const int fd = open("b.ld", O_RDONLY);
    ASSERT_GE(fd, 0);
    ArrayWriter writer(fd, "b.ld", 4);
    Complex* place = writer.buffer();
    std::memset(place, 0, sizeof(Complex) * 4);
    writer.write(place, 0, 4);
    writer.write(place, 4, 4);
    close(fd);
    const Status s = writer.status();
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.message(), "writeArray(): write(b.ld) failed: Bad file descriptor\n");
    EXPECT_EQ(readFile("b.ld"), "");
}

// Writers take their buffers from those of writers that have ended: two
// that live at once (as a pair's two members do) never share one, and a
// writer made after another has ended, with a larger buffer than that
// one's, fills its file whole.  Each stretch is written from its own
// buffer after both are filled, so a shared buffer would put one file's
// values into the other.
TEST(ArrayWriter, WritersAliveTogetherHaveBuffersOfTheirOwn)
{
    ScratchDir dir;
    constexpr int64_t n = 300, stretch = 50;
    {
        const int small = open("s.ld", O_RDWR | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(small, 0);
        ArrayWriter first(small, "s.ld", stretch / 2);
        std::memset(first.buffer(), 0, sizeof(Complex) * (stretch / 2));
        first.write(first.buffer(), 0, stretch / 2);
        close(small);
    }
    const int fa = open("a.ld", O_RDWR | O_CREAT | O_TRUNC, 0600), fb = open("b.ld", O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fa, 0);
    ASSERT_GE(fb, 0);
    std::vector<arrays::Value> va(n), vb(n);
    ArrayWriter a(fa, "a.ld", stretch), b(fb, "b.ld", stretch);
    for (int64_t m0 = 0; m0 < n; m0 += stretch) {
        Complex* pa = a.buffer();
        Complex* pb = b.buffer();
        for (int64_t m = m0; m < m0 + stretch; ++m) {
            va[static_cast<size_t>(m)] = {static_cast<Real>(m), RL(0.5)};
            vb[static_cast<size_t>(m)] = {-static_cast<Real>(m), RL(-0.5)};
            pa[m - m0][0] = va[static_cast<size_t>(m)].re;
            pa[m - m0][1] = va[static_cast<size_t>(m)].im;
            pb[m - m0][0] = vb[static_cast<size_t>(m)].re;
            pb[m - m0][1] = vb[static_cast<size_t>(m)].im;
        }
        a.write(pa, m0, stretch);
        b.write(pb, m0, stretch);
    }
    close(fa);
    close(fb);
    EXPECT_TRUE(a.status().ok());
    EXPECT_TRUE(b.status().ok());
    EXPECT_EQ(readFile("a.ld"), arrays::elementBytes(va));
    EXPECT_EQ(readFile("b.ld"), arrays::elementBytes(vb));
}
