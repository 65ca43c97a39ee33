// The manifest of a base name: each array file a run wrote, with its prime,
// build, length and hash, checked when a later run maps the file.
#include "storage/manifest.h"
#include "storage/mmap.h"

#include "support/scratch.h"
#include "support/status.h"
#include "support/threads.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <omp.h>

#include <cstring>
#include <string>
#include <utility>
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

// Words of a fixed pattern, the same bytes in both builds:
// word i = i * 0x0123456789abcdef + 0x0f1e2d3c4b5a6978 (mod 2^64).
std::vector<uint64_t> patternWords(std::size_t count)
{
    std::vector<uint64_t> w(count);
    for (std::size_t i = 0; i < count; ++i) w[i] = i * 0x0123456789abcdefull + 0x0f1e2d3c4b5a6978ull;
    return w;
}

uint64_t chunkedHashOn(int threads, const void* data, uint64_t bytes)
{
    const ThreadCount count(threads);
    return chunkedHash(data, bytes);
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
// Both hashes: the serial one of older lines and the chunked one.
TEST(Manifest, HashSeesEveryBitAndPairsOfTopBits)
{
    for (auto [name, hash] : {std::pair{"arrayHash", &arrayHash}, std::pair{"chunkedHash", &chunkedHash}}) {
        std::vector<uint64_t> words(64);
        for (std::size_t i = 0; i < words.size(); ++i) words[i] = i * 0x0123456789abcdefull;
        const uint64_t bytes = words.size() * 8;
        const uint64_t h = hash(words.data(), bytes);
        for (std::size_t w = 0; w < words.size(); w += 7)
            for (int bit = 0; bit < 64; bit += 9) {
                words[w] ^= 1ull << bit;
                EXPECT_NE(hash(words.data(), bytes), h) << name << " " << w << " " << bit;
                words[w] ^= 1ull << bit;
            }
        for (std::size_t a : {0u, 1u, 4u}) {
            words[a] ^= 1ull << 63;
            words[a + 8] ^= 1ull << 63;
            EXPECT_NE(hash(words.data(), bytes), h) << name << " " << a;
            words[a] ^= 1ull << 63;
            words[a + 8] ^= 1ull << 63;
        }
        // The length counts: a run of zeros is not its own prefix.
        const std::vector<uint64_t> zeros(8, 0);
        EXPECT_NE(hash(zeros.data(), 32), hash(zeros.data(), 64)) << name;
    }
}

// The chunked hash of three whole chunks and a partial one (12345 elements
// of 32 bytes) of the pattern words.  The expected value is that of an
// independent transcription of the definition in Python 3, run when this
// test was written:
//
//     M = 2**64 - 1
//     def mix(h, w): h = ((h ^ w) * 0x9E3779B97F4A7C15) & M; return h ^ (h >> 32)
//     def serial(ws):
//         lane = [0x243F6A8885A308D3, 0x13198A2E03707344, 0xA4093822299F31D0, 0x082EFA98EC4E6C89]
//         full = len(ws) // 4 * 4
//         for i in range(full): lane[i % 4] = mix(lane[i % 4], ws[i])
//         for w in ws[full:]: lane[0] = mix(lane[0], w)
//         h = mix(8 * len(ws), lane[0])
//         for k in (1, 2, 3): h = mix(h, lane[k])
//         return mix(h, 0)
//     def chunked(ws):
//         h = mix(0x452821E638D01377, 8 * len(ws))
//         for c in range(0, len(ws), 2**17): h = mix(h, serial(ws[c:c + 2**17]))
//         return mix(h, 0)
//
// It is the same on one thread and on four, and a bit flipped in any chunk,
// or two chunks swapped, changes it.
TEST(Manifest, ChunkedHashIsFixedByTheBytesAloneAndSeesEveryChunk)
{
    const uint64_t bytes = 3 * hashChunkBytes + 12345 * 32;
    std::vector<uint64_t> words = patternWords(bytes / 8);
    const uint64_t expected = 0x72e2ae54c2ec3eedull;
    EXPECT_EQ(chunkedHashOn(1, words.data(), bytes), expected);
    EXPECT_EQ(chunkedHashOn(4, words.data(), bytes), expected);

    const std::size_t perChunk = hashChunkBytes / 8;
    for (std::size_t w : {std::size_t{0}, perChunk - 1, perChunk + 17, 2 * perChunk + 5000, 3 * perChunk,
                          words.size() - 1}) {
        words[w] ^= 1ull << (w % 64);
        EXPECT_NE(chunkedHashOn(4, words.data(), bytes), expected) << w;
        words[w] ^= 1ull << (w % 64);
    }
    std::swap_ranges(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(perChunk),
                     words.begin() + static_cast<std::ptrdiff_t>(perChunk));
    EXPECT_NE(chunkedHashOn(4, words.data(), bytes), expected);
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
    EXPECT_THAT(text, ::testing::MatchesRegex(std::string("-S\\") + ARRAY_SUFFIX("") + " q 11 build " +
                                              prof::buildName + " n 5 chunkhash [0-9a-f]{16}\n"));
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

// A manifest of an older version: its lines carry the serial hash, and a
// run resumed from its files checks them with it, keeping the old lines as
// they are when it records files of its own.  The line's value is the
// serial hash of 20 pattern words (5 elements), from the Python
// transcription above: serial(words(20)).
TEST(Manifest, AnOlderLineIsCheckedWithTheSerialHash)
{
    ScratchDir dir;
    const int64_t n = 5;
    std::vector<uint64_t> words = patternWords(20);
    const uint64_t bytes = words.size() * 8;
    const std::string oldLine = std::string(ARRAY_SUFFIX("-S")) + " q 11 build " + prof::buildName +
                                " n 5 hash 1872a34db65ce197\n";
    writeFile("b.manifest", oldLine);

    ASSERT_TRUE(said(manifestBegin("b", 11, n)));
    Checked c = verify(ARRAY_SUFFIX("-S"), words.data(), bytes);
    EXPECT_TRUE(c.ok) << c.err;
    EXPECT_EQ(c.err, "");
    ASSERT_TRUE(said(manifestRecord("b", ARRAY_SUFFIX("-ak"), words.data(), bytes)));
    const std::string text = readFile("b.manifest");
    EXPECT_THAT(text, HasSubstr(oldLine));
    EXPECT_THAT(text, HasSubstr(std::string(ARRAY_SUFFIX("-ak")) + " q 11 build " + prof::buildName +
                                " n 5 chunkhash "));

    // A later run still checks the older line with the serial hash.
    ASSERT_TRUE(said(manifestBegin("b", 11, n)));
    EXPECT_TRUE(verify(ARRAY_SUFFIX("-S"), words.data(), bytes).ok);
    EXPECT_TRUE(verify(ARRAY_SUFFIX("-ak"), words.data(), bytes).ok);
    reinterpret_cast<unsigned char*>(words.data())[77] ^= 0x10;
    for (const char* suffix : {ARRAY_SUFFIX("-S"), ARRAY_SUFFIX("-ak")}) {
        c = verify(suffix, words.data(), bytes);
        EXPECT_FALSE(c.ok) << suffix;
        EXPECT_THAT(c.err, HasSubstr("does not hold the bytes that were written to it")) << suffix;
    }
    manifestEnd();
}

TEST(Manifest, AnUnreadableManifestIsRefused)
{
    for (const char* bad : {"nonsense\n", "-S.qd q 11 build quad n 5 crc 0123456789abcdef\n",
                            "-S.qd q 11 build quad n 5 0123456789abcdef\n"}) {
        ScratchDir dir;
        writeFile("b.manifest", std::string("-S.qd q 11 build quad n 5 hash 0123456789abcdef\n"
                                            "-ak.qd q 11 build quad n 5 chunkhash 0123456789abcdef\n") +
                                    bad);
        CaptureOutput cap;
        cap.start();
        const bool ok = said(manifestBegin("b", 11, 5));
        cap.stop();
        EXPECT_FALSE(ok) << bad;
        EXPECT_THAT(cap.err(), HasSubstr("manifestBegin(): line 3 of b.manifest cannot be read")) << bad;
    }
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
        Array out;
        const ArrayFile file[] = {{ARRAY_SUFFIX("-S"), &out}};
        CaptureOutput cap;
        cap.start();
        ASSERT_TRUE(said(createArrayFiles("b", file, n)));
        std::memcpy(out.data(), a.data(), bytes / 2);
        if (completed) {
            std::memcpy(out.data(), a.data(), bytes);
            EXPECT_TRUE(said(completeArrayFiles("b", file)));
        }
        cap.stop();
        EXPECT_TRUE(said(out.release()));

        // A later run maps the file.
        ASSERT_TRUE(said(manifestBegin("b", 11, n)));
        Array back;
        cap.start();
        const bool mapped = said(mapfile(ARRAY_SUFFIX("-S"), "b", n, &back));
        cap.stop();
        EXPECT_EQ(mapped, completed) << cap.err();
        if (completed) {
            EXPECT_EQ(std::memcmp(back.data(), a.data(), bytes), 0);
            EXPECT_TRUE(said(back.release()));
        } else {
            EXPECT_THAT(cap.err(), HasSubstr("does not hold the bytes that were written to it"));
        }
    }
    manifestEnd();
}

// The two members of a pair, made and completed together with one rewrite
// of the manifest each time: both are marked before either is filled, both
// count once complete, and each has its timing line.
TEST(Manifest, TwoFilesFilledSideBySideCountOnlyOnceComplete)
{
    ScratchDir dir;
    const int64_t n = 6;
    const std::vector<Complex> a = sampleArray(n);
    const uint64_t bytes = static_cast<uint64_t>(n) * sizeof(Complex);
    const char* suffixes[] = {ARRAY_SUFFIX("-fftS"), ARRAY_SUFFIX("-fftLGeven")};
    for (bool completed : {false, true}) {
        ASSERT_TRUE(said(manifestBegin("b", 11, n)));
        ArrayPair out;
        const ArrayFile made[] = {{suffixes[0], &out.first}, {suffixes[1], &out.second}};
        CaptureOutput cap;
        cap.start();
        ASSERT_TRUE(said(createArrayFiles("b", made, n)));
        for (Array* o : {&out.first, &out.second}) std::memcpy(o->data(), a.data(), completed ? bytes : bytes / 2);
        if (completed) {
            EXPECT_TRUE(said(completeArrayFiles("b", made)));
        }
        cap.stop();
        for (const char* s : suffixes)
            EXPECT_EQ(cap.out().find(std::string("b") + s + "\n") != std::string::npos, completed) << s;
        EXPECT_TRUE(said(releaseAfter({}, {&out.first, &out.second})));

        ASSERT_TRUE(said(manifestBegin("b", 11, n)));
        for (const char* s : suffixes) {
            Array back;
            cap.start();
            const bool mapped = said(mapfile(s, "b", n, &back));
            cap.stop();
            EXPECT_EQ(mapped, completed) << s << ": " << cap.err();
            if (mapped) {
                EXPECT_TRUE(said(back.release()));
            }
        }
    }
    manifestEnd();
}
