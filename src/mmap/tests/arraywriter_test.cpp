// Array files filled by write calls from per-thread buffers.
#include "mmap/arraywriter.h"

#include "arrays.h"
#include "support/scratch.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <omp.h>
#include <unistd.h>

#include <cstring>
#include <vector>

// Blocks written by several threads, in any order, land at their own
// offsets, and the file holds the values' bytes alone: the spare bytes of
// the extended build's slots, filled with garbage in the buffer, come out
// zero.
TEST(ArrayWriter, BlocksFromThreadsLandAtTheirOffsetsWithCleanSlots)
{
    ScratchDir dir;
    constexpr int64_t n = 1000, block = 64;
    const int fd = open("a.ld", O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    std::vector<arrays::Value> expected(n);
    for (int64_t m = 0; m < n; ++m) expected[static_cast<size_t>(m)] = {static_cast<Real>(m) + RL(0.25), -static_cast<Real>(m)};
    ArrayWriter writer(fd, "a.ld", block);
    const int saved = omp_get_max_threads();
    omp_set_num_threads(3);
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
    omp_set_num_threads(saved);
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
