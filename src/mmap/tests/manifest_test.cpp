// The manifest of a base name: each array file a run wrote, with its prime,
// build, length and hash, checked when a later run maps the file.
#include "mmap/manifest.h"
#include "mmap/mmap.h"

#include "support/scratch.h"
#include "support/status.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using ::testing::HasSubstr;

namespace {

std::vector<Complex> sampleArray(int64_t n)
{
    std::vector<Complex> a(static_cast<std::size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        a[static_cast<std::size_t>(i)][0] = static_cast<Real>(i) / 3;
        a[static_cast<std::size_t>(i)][1] = -static_cast<Real>(i) * 7;
    }
    return a;
}

struct Checked {
    bool ok;
    std::string err;
};

Checked verify(const char* suffix, const void* data, uint64_t bytes)
{
    CaptureOutput cap;
    cap.start();
    const bool ok = said(manifestVerify("b", suffix, data, bytes));
    cap.stop();
    return {ok, cap.err()};
}

}  // namespace

// Any single changed bit changes the hash, and so do changes that a bare
// multiply-xor would let cancel: the top bit of two words flipped together.
TEST(Manifest, HashSeesEveryBitAndPairsOfTopBits)
{
    std::vector<uint64_t> words(64);
    for (std::size_t i = 0; i < words.size(); ++i) words[i] = i * 0x0123456789abcdefull;
    const uint64_t bytes = words.size() * 8;
    const uint64_t h = arrayHash(words.data(), bytes);
    for (std::size_t w = 0; w < words.size(); w += 7)
        for (int bit = 0; bit < 64; bit += 9) {
            words[w] ^= 1ull << bit;
            EXPECT_NE(arrayHash(words.data(), bytes), h) << w << " " << bit;
            words[w] ^= 1ull << bit;
        }
    for (std::size_t a : {0u, 1u, 4u}) {
        words[a] ^= 1ull << 63;
        words[a + 8] ^= 1ull << 63;
        EXPECT_NE(arrayHash(words.data(), bytes), h) << a;
        words[a] ^= 1ull << 63;
        words[a + 8] ^= 1ull << 63;
    }
    // The length counts: a run of zeros is not its own prefix.
    const std::vector<uint64_t> zeros(8, 0);
    EXPECT_NE(arrayHash(zeros.data(), 32), arrayHash(zeros.data(), 64));
}

TEST(Manifest, ARecordedArrayIsCheckedWhenMapped)
{
    ScratchDir dir;
    const int64_t n = 5;
    std::vector<Complex> a = sampleArray(n);
    const uint64_t bytes = static_cast<uint64_t>(n) * sizeof(Complex);

    ASSERT_TRUE(said(manifestBegin("b", 11, n)));
    ASSERT_TRUE(said(manifestRecord("b", ARRAY_SUFFIX("-S"), a.data(), bytes)));
    // Files under another base name are not this run's.
    ASSERT_TRUE(said(manifestRecord("c", ARRAY_SUFFIX("-ak"), a.data(), bytes)));
    const std::string text = readFile("b.manifest");
    EXPECT_THAT(text, ::testing::MatchesRegex(std::string("-S") + (prof::isQuad ? "\\.qd" : "\\.ld") + " q 11 build " +
                                              (prof::isQuad ? "quad" : "ext") + " n 5 hash [0-9a-f]{16}\n"));
    EXPECT_FALSE(fileExists("b.manifest.tmp"));

    // A later run of the same prime reads the manifest back.
    ASSERT_TRUE(said(manifestBegin("b", 11, n)));
    Checked c = verify(ARRAY_SUFFIX("-S"), a.data(), bytes);
    EXPECT_TRUE(c.ok);
    EXPECT_EQ(c.err, "");

    a[2][1] = -a[2][1];
    c = verify(ARRAY_SUFFIX("-S"), a.data(), bytes);
    EXPECT_FALSE(c.ok);
    EXPECT_THAT(c.err, HasSubstr("manifestVerify(): b-S"));
    EXPECT_THAT(c.err, HasSubstr("does not hold the bytes that were written to it"));

    // A file with no line is used, with a warning.
    c = verify(ARRAY_SUFFIX("-ak"), a.data(), bytes);
    EXPECT_TRUE(c.ok);
    EXPECT_THAT(c.err, HasSubstr("WARNING: b-ak"));

    // Another prime (or length) under the same base name.
    ASSERT_TRUE(said(manifestBegin("b", 13, 6)));
    c = verify(ARRAY_SUFFIX("-S"), a.data(), bytes);
    EXPECT_FALSE(c.ok);
    EXPECT_THAT(c.err, HasSubstr("belongs to q = 11, not to q = 13"));
    manifestEnd();
}

TEST(Manifest, AnUnreadableManifestIsRefused)
{
    ScratchDir dir;
    writeFile("b.manifest", "-S.qd q 11 build quad n 5 hash 0123456789abcdef\nnonsense\n");
    CaptureOutput cap;
    cap.start();
    const bool ok = said(manifestBegin("b", 11, 5));
    cap.stop();
    EXPECT_FALSE(ok);
    EXPECT_THAT(cap.err(), HasSubstr("manifestBegin(): line 2 of b.manifest cannot be read"));
    manifestEnd();
}

// An array filled in place: until it is complete its line says it holds
// nothing, so a file left half filled by a stopped run is refused by a
// later one; once complete it is checked like any written file.
TEST(Manifest, AFileFilledInPlaceCountsOnlyOnceComplete)
{
    ScratchDir dir;
    const int64_t n = 6;
    const std::vector<Complex> a = sampleArray(n);
    const uint64_t bytes = static_cast<uint64_t>(n) * sizeof(Complex);
    for (bool completed : {false, true}) {
        ASSERT_TRUE(said(manifestBegin("b", 11, n)));
        int fd = -1;
        Complex* out = nullptr;
        CaptureOutput cap;
        cap.start();
        ASSERT_TRUE(said(createArrayFile("b", ARRAY_SUFFIX("-S"), n, &fd, &out)));
        std::memcpy(out, a.data(), bytes / 2);
        if (completed) {
            std::memcpy(out, a.data(), bytes);
            EXPECT_TRUE(said(completeArrayFile("b", ARRAY_SUFFIX("-S"), out, n)));
        }
        cap.stop();
        EXPECT_TRUE(said(unmap_File2Array(out, static_cast<uint64_t>(n), fd)));

        // A later run maps the file.
        ASSERT_TRUE(said(manifestBegin("b", 11, n)));
        Complex* back = nullptr;
        cap.start();
        const bool mapped = said(mapfile(ARRAY_SUFFIX("-S"), "b", n, &fd, &back));
        cap.stop();
        EXPECT_EQ(mapped, completed) << cap.err();
        if (completed) {
            EXPECT_EQ(std::memcmp(back, a.data(), bytes), 0);
            EXPECT_TRUE(said(unmap_File2Array(back, static_cast<uint64_t>(n), fd)));
        } else {
            EXPECT_THAT(cap.err(), HasSubstr("does not hold the bytes that were written to it"));
        }
    }
    manifestEnd();
}
