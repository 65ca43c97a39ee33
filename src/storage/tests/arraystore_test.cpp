#include "storage/arraystore.h"

#include "storage/manifest.h"
#include "storage/tests/arrays.h"
#include "support/scratch.h"
#include "support/status.h"
#include "support/threads.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

using arrays::mappingPerms;

namespace {

// The run of these tests: q = 11, n = 5, under the base name "b".
RunConfig runIn(ArrayMode mode)
{
    RunConfig run(11, 2, 64, "b", "");
    run.arrays = mode;
    return run;
}

bool zeros(const Array& a)
{
    for (int64_t i = 0; i < a.size(); ++i)
        if (a.data()[i][0] != 0 || a.data()[i][1] != 0) return false;
    return true;
}

void fillWith(const Array& a, Real first)
{
    for (int64_t i = 0; i < a.size(); ++i) {
        a.data()[i][0] = first + static_cast<Real>(i);
        a.data()[i][1] = -first;
    }
}

bool sameElements(const Array& a, const Array& b)
{
    if (a.size() != b.size()) return false;
    for (int64_t i = 0; i < a.size(); ++i)
        if (a.data()[i][0] != b.data()[i][0] || a.data()[i][1] != b.data()[i][1]) return false;
    return true;
}

}  // namespace

// The run's mode alone decides where a stage's array lives: the same calls
// make, complete, keep and take up array files in the files mode, and
// arrays in memory that leave nothing on disk in the memory mode, where no
// stored array can be taken up.
TEST(ArrayStore, TheRunsModeChoosesTheBacking)
{
    const struct {
        ArrayMode mode;
        ArrayBacking backing;
    } modes[] = {{ArrayMode::Files, ArrayBacking::File}, {ArrayMode::Memory, ArrayBacking::Memory}};
    for (const auto& m : modes) {
        ScratchDir dir;
        const RunConfig run = runIn(m.mode);
        const bool files = m.mode == ArrayMode::Files;
        ASSERT_TRUE(said(manifestBegin("b", run.q, run.n)));
        ArrayPair made;
        const ArrayFile both[] = {{"-S", &made.first}, {"-LGeven", &made.second}};
        CaptureOutput cap;
        cap.start();
        ASSERT_TRUE(said(newArrays(run, both)));
        for (const Array* a : {&made.first, &made.second}) {
            EXPECT_EQ(a->backing(), m.backing);
            EXPECT_EQ(a->size(), run.n);
            EXPECT_TRUE(zeros(*a));
        }
        fillWith(made.first, 1);
        fillWith(made.second, 10);
        ASSERT_TRUE(said(finishArrays(run, both)));
        Array kept;
        ASSERT_TRUE(said(keptCopy(run, "-fftS", made.first, &kept)));
        cap.stop();
        EXPECT_EQ(kept.backing(), m.backing);
        EXPECT_TRUE(sameElements(kept, made.first));
        // Array files have their timing lines, are read-only once complete
        // and are in the manifest; memory has no file and no line.
        for (const char* name : {"b-S", "b-LGeven", "b-fftS"}) {
            EXPECT_EQ(std::filesystem::exists(name), files) << name;
            EXPECT_EQ(cap.out().find(std::string(name) + "\n") != std::string::npos, files) << name << cap.out();
        }
        if (files) {
            EXPECT_EQ(mappingPerms(made.first.data()), "r--s");
            EXPECT_EQ(mappingPerms(kept.data()), "r--p");
        }

        Array stored;
        cap.start();
        const Status taken = storedArray(run, "-LGeven", &stored);
        cap.stop();
        if (files) {
            ASSERT_TRUE(said(taken));
            EXPECT_TRUE(sameElements(stored, made.second));
        } else {
            EXPECT_EQ(taken.message(), "storedArray(): b-LGeven: arrays in memory are never stored. Giving up\n");
            EXPECT_FALSE(stored);
        }
        EXPECT_TRUE(said(releaseAfter({}, {&made.first, &made.second, &kept, &stored})));
        manifestEnd();
        EXPECT_EQ(std::filesystem::is_empty(dir.path()), !files);
    }
}

// A new array is filled by write calls only when it is an array file and
// the run has one thread (storage/arraywriter.h); otherwise through its
// elements.
TEST(ArrayStore, AWriterOnlyForAFileOnOneThread)
{
    ScratchDir dir;
    const struct {
        ArrayMode mode;
        int threads;
        bool writer;
    } cases[] = {
        {ArrayMode::Files, 1, true},
        {ArrayMode::Files, 2, false},
        {ArrayMode::Memory, 1, false},
        {ArrayMode::Memory, 2, false},
    };
    for (const auto& c : cases) {
        const ThreadCount threads(c.threads);
        const RunConfig run = runIn(c.mode);
        Array a;
        ASSERT_TRUE(said(newArray(run, "-ak", &a)));
        std::optional<ArrayWriter> writer;
        writerFor(a, 4, &writer);
        EXPECT_EQ(writer.has_value(), c.writer) << static_cast<int>(c.mode) << " on " << c.threads;
    }
}
