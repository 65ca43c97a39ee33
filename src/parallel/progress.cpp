#include "parallel/progress.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace progress {

namespace {

// A stage shorter than quiet() shows nothing: two seconds, or the seconds
// RUNSTEPS_PROGRESS_AFTER gives (the tests' short runs show their line
// that way).  The line is rewritten at the period.
std::chrono::duration<double> quiet()
{
    static const double after = [] {
        const char* text = std::getenv("RUNSTEPS_PROGRESS_AFTER");
        char* end = nullptr;
        const double v = text ? std::strtod(text, &end) : 2;
        return text && (end == text || *end || !(v >= 0)) ? 2 : v;
    }();
    return std::chrono::duration<double>(after);
}
constexpr auto period = std::chrono::milliseconds(500);

bool onTerminal()
{
    static const bool terminal = isatty(STDERR_FILENO) == 1;
    return terminal;
}

double seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Writes all of text to standard error; a failed write only loses the line.
void put(const char* text)
{
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t w = ::write(STDERR_FILENO, text, left);
        if (w <= 0) return;
        text += w;
        left -= static_cast<std::size_t>(w);
    }
}

}  // namespace

void formatLine(char* out, std::size_t size, const char* title, int64_t doneUnits, int64_t total, double elapsed)
{
    // A title may end in its own line end.
    const int length = static_cast<int>(std::strcspn(title, "\n"));
    if (total <= 0 || doneUnits <= 0) {
        std::snprintf(out, size, "%.*s: %.1f s", length, title, elapsed);
        return;
    }
    // The count may pass the total where a stage's loops visit a few more
    // elements than it announced; it is not done until it ends.
    const double share = doneUnits < total ? static_cast<double>(doneUnits) / static_cast<double>(total) : 0.99;
    const double left = elapsed * (1 - share) / share;
    std::snprintf(out, size, "%.*s: %d%% done, %.1f s, about %.1f s left", length, title,
                  static_cast<int>(100 * share), elapsed, left);
}

Stage::Stage(const char* title, int64_t total) : title_(title), total_(total)
{
    if (!onTerminal()) {
        ended_ = true;
        return;
    }
    done.store(0, std::memory_order_relaxed);
    start_ = seconds();
    watcher_ = std::thread([this] { watch(); });
}

void Stage::watch()
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (wake_.wait_for(lock, quiet(), [this] { return ended_; })) return;
    bool shown = false;
    do {
        char line[256];
        formatLine(line, sizeof line, title_, done.load(std::memory_order_relaxed), total_, seconds() - start_);
        // Back to the line's start, the text, and the rest of the line
        // cleared (a shorter text leaves nothing of the last).
        char text[300];
        std::snprintf(text, sizeof text, "\r%s\033[K", line);
        put(text);
        shown = true;
    } while (!wake_.wait_for(lock, period, [this] { return ended_; }));
    if (shown) put("\r\033[K");
}

void Stage::end()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (ended_ && !watcher_.joinable()) return;
        ended_ = true;
    }
    wake_.notify_all();
    if (watcher_.joinable()) watcher_.join();
}

}  // namespace progress
