// The progress line of a long stage on a terminal.
//
// When standard error is a terminal, a stage that has run for two seconds
// (RUNSTEPS_PROGRESS_AFTER seconds, when set) shows one line there, rewritten twice a second: the stage, the share of
// its work done, the time it has taken and the time it will still take at
// that pace.  The line is cleared when the stage ends, before its timing
// line is printed, so standard output reads as it does without it; when
// standard error is no terminal nothing is shown and no thread is started.
//
// The loops of a stage count their work with advance(): one relaxed
// atomic addition per block of elements, no lock and no system call.  A
// watcher thread of the stage reads the count and writes the line.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace progress {

// Units of work done in the current stage.
inline std::atomic<int64_t> done{0};

// Counts units of work done: a block of elements made, packed,
// transformed or scanned.
inline void advance(int64_t units) { done.fetch_add(units, std::memory_order_relaxed); }

// One stage, from construction to end() (or destruction).  total: the
// units its loops will count, 0 when they count none (a transform of the
// library's whole length): the line then shows the time alone.
class Stage {
public:
    Stage(const char* title, int64_t total);
    ~Stage() { end(); }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // Stops the watcher and clears its line.
    void end();

private:
    void watch();

    const char* title_;
    int64_t total_;
    double start_ = 0;
    bool ended_ = false;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread watcher_;
};

// The text of the line: "title: 42% done, 3.1 s, about 4.3 s left" (the
// share and the time left only when total > 0 and some work is done).
// Exposed for its test.
void formatLine(char* out, std::size_t size, const char* title, int64_t done, int64_t total, double elapsed);

}  // namespace progress
