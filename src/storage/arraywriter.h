// A new array file filled by write calls, each thread's elements gathered
// in a buffer of its own first, instead of by stores through the file's
// shared mapping.
//
// The first store to each page of a new file through a shared mapping is a
// page fault, and on a file system with per-block bookkeeping (ext4, say)
// every such fault also marks the page's blocks dirty and stamps the file's
// change time, at every size of q, and on one thread that costs more than
// the separation of a pair does in the extended build.  A write call of a
// buffer does the same bookkeeping once per call, at a fraction of the
// cost; on many threads the two ways cost about the same.  The mapping
// stays the file's view for everything that reads it afterwards: the
// kernel keeps one page cache for both.
//
// On several threads the write calls to one file take the file's lock in
// turn, and where the page cache has to reclaim memory for the new pages
// (large q) the threads waiting on the lock spin, several times the system
// time of the faults through the mappings, which on different pages
// proceed side by side.  A run therefore fills its new files by write
// calls on one thread only (fillByWrites).
#pragma once

#include "precision/profile.h"
#include "type/status.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

// Whether a run of `threads` threads fills its new files by an ArrayWriter
// (one thread) or through their mappings (several).
inline bool fillByWrites(int threads) { return threads == 1; }

class ArrayWriter {
public:
    struct Buffer {
        std::unique_ptr<Real[]> reals;
        size_t size = 0;
    };

    // For the array file `name` open for writing on fd, with a buffer of
    // `elements` Complex for each thread that fills it.  The buffers are
    // made by the threads of the loop that uses the writer, each on its
    // first call, so that they follow that loop's team, whatever its size.
    ArrayWriter(int fd, std::string name, int64_t elements);
    ArrayWriter(const ArrayWriter&) = delete;
    ArrayWriter& operator=(const ArrayWriter&) = delete;
    // The buffers go back to the process's spare ones, for the next writer.
    ~ArrayWriter();

    // The calling thread's buffer (by its number in the team), made on its
    // first call; the same one on every later call from that number.
    Complex* buffer();

    // Elements [first, first + count) of the file from from[0 .. count),
    // a buffer of the caller's (the spare bytes of its slots, if the build
    // has any, are cleared on the way).
    // Any thread may call it for elements no other thread writes; a
    // failure is kept for status() and the writes after it are skipped.
    void write(Complex* from, int64_t first, int64_t count);

    // The first failure, if any write failed.
    Status status() const;

private:
    int fd_;
    std::string name_;
    // 2 Real an element, not initialised: every element is written before
    // it is handed on.
    int64_t elements_;
    // By thread number.  A map's elements stay where they are as others
    // are added, so a buffer handed out stays valid while other threads
    // take theirs; one look-up under the lock per stretch of elements.
    std::mutex lock_;
    std::map<int, Buffer> buffers_;
    std::atomic<int> error_{0};               // errno of the first failure
};
