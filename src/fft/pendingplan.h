// The forward plan made in the background.
#pragma once

#include "precision/profile.h"
#include "type/status.h"

#include <cstdint>
#include <string>
#include <thread>

// The forward plan made on a thread of its own while the run goes on: a
// run with several threads makes its odd sequences meanwhile (the plan of
// a large n takes long, on one thread, and longest in binary128, which
// computes its twiddles in emulated arithmetic).  Its lines ("*** Reading
// ...", the plan's time) are printed when it is taken, before the first
// transform.
class PendingPlan {
public:
    PendingPlan() = default;
    PendingPlan(const PendingPlan&) = delete;
    PendingPlan& operator=(const PendingPlan&) = delete;
    ~PendingPlan();
    // Starts the plan on a thread of its own, for a run of `threads`.
    void start(Complex* fftin, Complex* fftout, int64_t n, int threads);
    // Waits for the plan and prints its lines; *plan is left alone when
    // none was started.
    Status take(Plan* plan);
    // Waits for a plan that is no longer wanted and destroys it, silently.
    void discard();

private:
    std::thread thread_;
    bool started_ = false;
    Status status_;
    Plan plan_ = nullptr;
    std::string said_;
    double start_ = 0, end_ = 0;
};
