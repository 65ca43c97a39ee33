// OpenMP's thread count for one stretch of a test.
//
// A unit binary runs all its tests in one process, so a count a test sets
// and leaves behind becomes the next test's: whatever that test sizes by
// the count at construction and indexes by thread number later would then
// disagree with its loops.  The count that was in force comes back when
// the guard goes, however the scope is left (an ASSERT returns early).
#pragma once

#include <omp.h>

class ThreadCount {
public:
    explicit ThreadCount(int threads) : saved_(omp_get_max_threads()) { omp_set_num_threads(threads); }
    ThreadCount(const ThreadCount&) = delete;
    ThreadCount& operator=(const ThreadCount&) = delete;
    ~ThreadCount() { omp_set_num_threads(saved_); }

private:
    int saved_;
};
