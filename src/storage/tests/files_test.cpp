/*
 * Runs the array-file functions against real files in a scratch directory and checks three things:
 * the bytes left on disk, the mapping as the kernel reports it in /proc/self/maps, and the exact
 * text of failures. Small wrappers turn mapArray into calls that return an address and print a
 * failure, so warnings and errors can be read from one captured stream. Cases go from joining
 * names through the three mapping kinds and their release to the functions built on them,
 * writearray, mkmmapcopy and mapfile. Mappings are released before a file is read back or its
 * descriptor is tested.
 */
#include "storage/mmap.h"

#include "storage/tests/arrays.h"
#include "support/scratch.h"
#include "support/status.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace arrays;

namespace {

// Sizes below are written as multiples of this, but the expected messages spell out 32 and totals
// such as 192, so the two agree only while a Complex takes 32 bytes.
constexpr uint64_t C = sizeof(Complex);

// The bytes of a pattern as the elements they stand for.
const Complex* elements(const std::string& bytes) { return reinterpret_cast<const Complex*>(bytes.data()); }

// The throwing overload of file_size: a missing file raises an exception here instead of returning
// a size that could be compared by mistake.
uint64_t fileSize(const std::string& path) { return std::filesystem::file_size(path); }

// The mapping of the given kind, or nullptr with the failure's message on
// standard error, where the cases below read it.
void* mapped(Mapping kind, const char* name, int* fd, uint64_t count, uint64_t typeSize)
{
    void* address = nullptr;
    const Status s = mapArray(kind, name, count, typeSize, fd, &address);
    // Printed only on failure. A mapping that succeeds with a warning gets its text on standard
    // error from mapArray itself, so a test can compare the captured stream in both cases.
    if (!s) std::fputs(s.message().c_str(), stderr);
    return address;
}
// This and the two wrappers below carry the names that open the expected messages, one for each
// Mapping kind. They take fd before count and typeSize, unlike mapArray.
void* mapRO_File2Array(const char* name, int* fd, uint64_t count, uint64_t typeSize)
{
    return mapped(Mapping::ReadOnly, name, fd, count, typeSize);
}
void* mapRWCreate_File2Array(const char* name, int* fd, uint64_t count, uint64_t typeSize)
{
    return mapped(Mapping::Created, name, fd, count, typeSize);
}
void* mapRW_File2Array(const char* name, int* fd, uint64_t count, uint64_t typeSize)
{
    return mapped(Mapping::ReadWrite, name, fd, count, typeSize);
}

}  // namespace

TEST(FileNames, JoinBaseAndSuffixUpTo255Characters)
{
    // The suffix "-IN.qd" has 6 characters, so 249 + 6 = 255 just fits and 250 + 6 = 256 is one
    // too many.
    const std::string b249(249, 'b'), b250(250, 'b');
    const struct {
        const char* basename;
        const char* suffix;
        bool formed;
        std::string name;
        std::string err;
    } cases[] = {
        {"abc", "-IN.qd", true, "abc-IN.qd", ""},
        {b249.c_str(), "-IN.qd", true, b249 + "-IN.qd", ""},  // 255 characters
        {b250.c_str(), "-IN.qd", false, "", "mallocFilename(): ERROR: filename " + b250 + "-IN.qd too big\n"},
    };
    for (const auto& c : cases) {
        // A value no case expects, so that a refused join can be seen to leave the caller's string
        // alone.
        std::string name = "untouched";
        const Status s = joinFilename(c.basename, c.suffix, &name);
        ASSERT_EQ(s.ok(), c.formed) << c.name;
        EXPECT_EQ(name, c.formed ? c.name : "untouched");
        EXPECT_EQ(s.message(), c.err);
    }
}

TEST(ReadOnlyMapping, AcceptsOnlyFilesHoldingTheArray)
{
    ScratchDir dir;
    // Four elements are asked for, 128 bytes. A file of 192 bytes maps with a warning, 96 and 0
    // are too short, and 130 is refused although it is long enough, because it is no whole number
    // of 32-byte elements.
    const struct {
        uint64_t bytes;
        bool maps;
        std::string err;
    } cases[] = {
        {4 * C, true, ""},
        {6 * C, true,
         "mapRO_File2Array(): WARNING: size of f bigger than arraySize (4 < 192/32)\n"},
        {3 * C, false, "mapRO_File2Array(): ERROR: size of f smaller than arraySize (4 < 96/32)\n"},
        {4 * C + 2, false,
         "mapRO_File2Array(): size of f doesn't match 'typeSize' (32) multiple size\n"},
        {0, false, "mapRO_File2Array(): ERROR: size of f smaller than arraySize (4 < 0/32)\n"},
    };
    for (const auto& c : cases) {
        // Seven is odd, so the pattern repeats only after 256 bytes; the 128 mapped bytes all
        // differ, and a view starting at a wrong offset cannot match.
        const std::string bytes = pattern(c.bytes, 3);
        writeFile("f", bytes);
        // Neither -1 nor a likely descriptor, so the check for -1 after a refusal proves that the
        // call set it.
        int fd = 12345;
        CaptureOutput cap;
        cap.start();
        void* a = mapRO_File2Array("f", &fd, 4, C);
        cap.stop();
        EXPECT_EQ(cap.err(), c.err) << c.bytes;
        ASSERT_EQ(a != nullptr, c.maps) << c.bytes;
        if (!a) {
            EXPECT_EQ(fd, -1);
            continue;
        }
        EXPECT_GE(fd, 0);
        // A private read-only view of the first four elements.
        EXPECT_EQ(mappingPerms(a), "r--p");
        EXPECT_EQ(bytesOf(a, 4 * C), bytes.substr(0, 4 * C));
        // The count is that of the mapping, not of the file: four elements even where the file
        // holds six.
        EXPECT_TRUE(said(unmap_File2Array(a, 4, fd)));
    }

    int fd = 0;
    CaptureOutput cap;
    cap.start();
    EXPECT_EQ(mapRO_File2Array("missing", &fd, 4, C), nullptr);
    cap.stop();
    EXPECT_EQ(cap.err(), "mapRO_File2Array(): stat(missing) failed: No such file or directory\n");
}

TEST(CreatedMapping, EmptiesTheFileAndWritesThrough)
{
    ScratchDir dir;
    // Longer than the new array and mostly nonzero (320 bytes against 128), so a file that was not
    // cut, or was reused without being cleared, fails the checks below.
    writeFile("old", pattern(10 * C, 1));
    int fd = -1;
    auto* a = static_cast<Complex*>(mapRWCreate_File2Array("old", &fd, 4, C));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(fileSize("old"), 4 * C);
    EXPECT_EQ(bytesOf(a, 4 * C), std::string(4 * C, '\0'));
    EXPECT_EQ(mappingPerms(a), "rw-s");
    a[2][0] = RL(1.25);
    a[3][1] = RL(-8.0);
    EXPECT_TRUE(said(unmap_File2Array(a, 4, fd)));

    // Only the two written components differ from zero; compared as
    // values, since the extended build's padding is not part of them.
    const std::string file = readFile("old");
    // Must stop the test on a mismatch, since the loop below reads four elements out of this
    // string.
    ASSERT_EQ(file.size(), 4 * C);
    const auto* got = reinterpret_cast<const Complex*>(file.data());
    const Value expected[] = {{0, 0}, {0, 0}, {RL(1.25), 0}, {0, RL(-8.0)}};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(got[i][0] == expected[i].re && got[i][1] == expected[i].im) << i;

    // A new file is the owner's alone.
    a = static_cast<Complex*>(mapRWCreate_File2Array("new", &fd, 2, C));
    ASSERT_NE(a, nullptr);
    struct stat st;
    ASSERT_EQ(stat("new", &st), 0);
    // The mask keeps the permission bits and drops the file type that st_mode also holds.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    said(unmap_File2Array(a, 2, fd));
}

TEST(CreatedMapping, ReportsFailures)
{
    ScratchDir dir;
    const struct {
        const char* name;
        uint64_t count;
        std::string err;
    } cases[] = {
        // (count - 1) * typeSize is a negative offset.
        {"w", 0, "mapRWCreate_File2Array(): lseek(w) failed: Invalid argument\n"},
        {"nodir/w", 4,
         "mapRWCreate_File2Array(): open(nodir/w) failed: No such file or directory\n"},
    };
    // With count 0 the offset is (0 - 1) * 32 = -32, which lseek refuses once the file is open;
    // the other case already fails in open. Either way the caller's 7 must become -1.
    for (const auto& c : cases) {
        int fd = 7;
        CaptureOutput cap;
        cap.start();
        EXPECT_EQ(mapRWCreate_File2Array(c.name, &fd, c.count, C), nullptr);
        cap.stop();
        EXPECT_EQ(cap.err(), c.err);
        EXPECT_EQ(fd, -1);
    }
}

TEST(ReadWriteMapping, KeepsEveryByteTheFileHolds)
{
    ScratchDir dir;
    const std::string bytes = pattern(4 * C, 5);
    writeFile("f", bytes);
    int fd = -1;
    auto* a = static_cast<Complex*>(mapRW_File2Array("f", &fd, 4, C));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(mappingPerms(a), "rw-s");
    EXPECT_EQ(bytesOf(a, 4 * C), bytes);
    said(unmap_File2Array(a, 4, fd));
    // Mapping and releasing without a write must leave the file as it was, which a mapping that
    // emptied it, as Created does, would not.
    EXPECT_EQ(readFile("f"), bytes);

    // Writes reach the file.
    a = static_cast<Complex*>(mapRW_File2Array("f", &fd, 4, C));
    ASSERT_NE(a, nullptr);
    // Fills the second element, bytes 32 to 63, padding included. The replace below makes the same
    // change to the expected bytes, so neighbours that were touched would show too.
    std::memset(a[1], 0xAB, C);
    said(unmap_File2Array(a, 4, fd));
    std::string changed = bytes;
    changed.replace(C, C, std::string(C, '\xAB'));
    EXPECT_EQ(readFile("f"), changed);
}

TEST(ReadWriteMapping, ExtendsAShortFileWithZeros)
{
    ScratchDir dir;
    // Less than an element from the end (a part of the last element is
    // kept), more than that (a hole), and empty.
    for (uint64_t bytes : {C * 4 - 24, C, uint64_t{0}}) {
        // The lengths are 104, 32 and 0 bytes. The first ends 8 bytes into the fourth element, so
        // 24 zeros must follow the kept part; the others need 96 and 128.
        const std::string held = pattern(bytes, 9);
        writeFile("f", held);
        int fd = -1;
        void* a = mapRW_File2Array("f", &fd, 4, C);
        ASSERT_NE(a, nullptr) << bytes;
        EXPECT_EQ(bytesOf(a, 4 * C), held + std::string(4 * C - bytes, '\0')) << bytes;
        said(unmap_File2Array(a, 4, fd));
        // The file itself must have grown to 128 bytes, not just the view of it.
        EXPECT_EQ(fileSize("f"), 4 * C);
    }

    int fd = 3;
    CaptureOutput cap;
    cap.start();
    EXPECT_EQ(mapRW_File2Array("missing", &fd, 4, C), nullptr);
    cap.stop();
    EXPECT_EQ(cap.err(), "mapRW_File2Array(): open(missing) failed: No such file or directory\n");
    EXPECT_FALSE(fileExists("missing"));  // it must exist; it is not created
}

TEST(Unmap, ReleasesTheMappingAndClosesTheFile)
{
    ScratchDir dir;
    writeFile("f", pattern(3 * C, 0));
    int fd = -1;
    void* a = mapRO_File2Array("f", &fd, 3, C);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(said(unmap_File2Array(a, 3, fd)));
    EXPECT_EQ(mappingPerms(a), "");
    // F_GETFD fails on a closed descriptor. The stream mappingPerms opens may take the same
    // number, but it is closed again before that call returns.
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);

    // An address that is no mapping's start is refused, and the mapping
    // and its descriptor stay as they are.
    a = mapRO_File2Array("f", &fd, 3, C);
    ASSERT_NE(a, nullptr);
    // One byte past the start is not page-aligned, so munmap refuses it. The descriptor has to
    // stay open then, or the proper release below could not close it.
    EXPECT_EQ(unmap_File2Array(static_cast<char*>(a) + 1, 3, fd).message(),
              "unmap_File2Array(): munmap() failed: Invalid argument\n");
    EXPECT_EQ(mappingPerms(a), "r--p");
    EXPECT_NE(fcntl(fd, F_GETFD), -1);
    EXPECT_TRUE(said(unmap_File2Array(a, 3, fd)));
}

TEST(WriteArray, WritesTheWholeArrayOrSaysWhyNot)
{
    ScratchDir dir;
    const std::string data = pattern(5 * C, 11);
    writeFile("f", pattern(9 * C, 1));  // emptied first
    // The file held 288 bytes before and the array has 160; without emptying, 128 old bytes would
    // remain at the end.
    EXPECT_TRUE(said(writearray(data.data(), 5, C, "f")));
    EXPECT_EQ(readFile("f"), data);

    // 32000 bytes against the 32 of the single-element case, so that the two /dev/full cases fail
    // at different points and still give the same message.
    const std::string big = pattern(1000 * C, 2);
    const struct {
        const void* data;
        uint64_t count;
        const char* name;
        std::string err;
    } failures[] = {
        {nullptr, 1, "f", "writearray(): data == NULL. Giving up!\n"},
        {data.data(), 1, nullptr, "writearray(): filename == NULL. Giving up!\n"},
        {data.data(), 1, "nodir/f",
         "writearray(): Can't open file nodir/f: No such file or directory\n"},
        // A small array fails only when the stream is flushed or closed, a
        // large one already in the write.
        {data.data(), 1, "/dev/full",
         "Can't write array on file /dev/full: No space left on device\n"},
        {big.data(), 1000, "/dev/full",
         "Can't write array on file /dev/full: No space left on device\n"},
    };
    for (const auto& c : failures) EXPECT_EQ(writearray(c.data, c.count, C, c.name).message(), c.err);
}

TEST(Copy, WritesTimesAndMapsByMode)
{
    ScratchDir dir;
    const std::string data = pattern(3 * C, 4);
    for (char mode : {'r', 'w', '-'}) {
        // The mode is part of the suffix, so each pass writes a file of its own and cannot pass on
        // the bytes of an earlier one.
        const std::string suffix = std::string("-") + mode + ARRAY_SUFFIX("");
        CaptureOutput cap;
        cap.start();
        Array mapped;
        const bool copied = said(mkmmapcopy(elements(data), 3, "base", suffix.c_str(), mode, &mapped));
        void* a = mapped.data();
        cap.stop();
        EXPECT_TRUE(copied) << cap.err();
        const std::string name = "base" + suffix;
        EXPECT_EQ(readFile(name), data) << mode;
        // The writing time under the file's name.
        EXPECT_EQ(cap.out().rfind(name + "\n", 0), 0u) << cap.out();
        EXPECT_NE(cap.out().find(" millisec. \n\n"), std::string::npos);
        if (mode == '-') {
            EXPECT_EQ(a, nullptr);
            continue;
        }
        ASSERT_NE(a, nullptr) << mode;
        EXPECT_EQ(mapped.backing(), ArrayBacking::File);
        EXPECT_EQ(mapped.size(), 3);
        EXPECT_EQ(mappingPerms(a), mode == 'r' ? "r--p" : "rw-s");
        EXPECT_EQ(bytesOf(a, 3 * C), data);
        said(mapped.release());
        // The maps file lists full paths; the leading slash keeps a longer file name with the same
        // ending from being counted.
        EXPECT_EQ(mappingsOf("/" + name), 0) << mode;
    }

    // The name is held to the 255 characters of every file name, before
    // anything is written.
    const std::string base(254, 'b');
    // 254 characters and the 2 of "-S" make 256, one over the limit.
    Array mapped;
    EXPECT_EQ(mkmmapcopy(elements(data), 3, base.c_str(), "-S", 'r', &mapped).message(),
              "mallocFilename(): ERROR: filename " + base + "-S too big\n");
    EXPECT_FALSE(mapped);
    // The loop above left short names in this directory, so a name of 200 characters or more could
    // come only from the refused call.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_LT(e.path().filename().string().size(), 200u) << "a file was written";
}

TEST(Copy, RefusesBadArgumentsBeforeWriting)
{
    ScratchDir dir;
    const std::string data = pattern(C, 0);
    const Complex* some = elements(data);
    const struct {
        const Complex* data;
        int64_t count;
        const char* basename;
        const char* suffix;
        char mode;
        std::string err;
    } cases[] = {
        {nullptr, 1, "m", "-a", 'r', "mkmmapcopy(): input array == NULL. Giving up\n"},
        {some, 0, "m", "-a", 'r', "mkmmapcopy(): input array size < 1. Giving up\n"},
        {some, 1, nullptr, "-a", 'r', "mkmmapcopy(): input basename == NULL. Giving up\n"},
        {some, 1, "m", nullptr, 'r', "mkmmapcopy(): input suffix == NULL. Giving up\n"},
        {some, 1, "m", "-a", 'x', "mkmmapcopy(): input parameter mode not 'r', not 'w' and not '-'. Giving up\n"},
    };
    for (const auto& c : cases) {
        Array mapped;
        EXPECT_EQ(mkmmapcopy(c.data, c.count, c.basename, c.suffix, c.mode, &mapped).message(), c.err);
        // Checked after each case, so a refusal that comes after the file was created is caught at
        // the case that caused it.
        EXPECT_FALSE(fileExists("m-a"));
    }
}

TEST(Mapfile, MapsBasePlusNameAsComplexArray)
{
    ScratchDir dir;
    const std::string bytes = pattern(5 * C, 6);
    writeFile("run-S.qd", bytes);
    Array a;
    // The suffix comes first and the base name second, the reverse of joinFilename and mkmmapcopy.
    ASSERT_TRUE(said(mapfile("-S.qd", "run", 5, &a)));
    EXPECT_EQ(a.name(), "run-S.qd");
    EXPECT_EQ(mappingPerms(a.data()), "r--p");
    EXPECT_EQ(bytesOf(a.data(), 5 * C), bytes);
    said(a.release());
    EXPECT_EQ(mappingsOf("/run-S.qd"), 0);

    // A failed mapping is the caller's to handle.
    CaptureOutput cap;
    cap.start();
    // The file's 160 bytes hold five elements and six need 192. The Array was released above, so
    // finding it empty afterwards shows that the failed call put nothing in it.
    EXPECT_FALSE(said(mapfile("-S.qd", "run", 6, &a)));
    cap.stop();
    EXPECT_FALSE(a);
    EXPECT_EQ(cap.err(),
              "mapRO_File2Array(): ERROR: size of run-S.qd smaller than arraySize (6 < 160/32)\n");

    const struct {
        const char* name;
        const char* basename;
        int64_t count;
        std::string err;
    } refused[] = {
        {nullptr, "run", 5, "mapfile(): name == NULL. Giving up\n"},
        {"-S.qd", nullptr, 5, "mapfile(): basename == NULL. Giving up\n"},
        {"-S.qd", "run", 0, "mapfile(): size < 1. Giving up\n"},
    };
    for (const auto& c : refused) EXPECT_EQ(mapfile(c.name, c.basename, c.count, &a).message(), c.err);
}
