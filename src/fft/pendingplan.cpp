// The forward plan made in the background.
#include "fft/pendingplan.h"

#include "fft/plans.h"
#include "fft/wisdom.h"

void PendingPlan::start(Complex* fftin, Complex* fftout, int64_t n)
{
    started_ = true;
    // FFTW_ESTIMATE neither reads nor writes the arrays, so the makers may
    // fill them meanwhile; nothing else in a run calls the planner.
    thread_ = std::thread([this, fftin, fftout, n] {
        status_ = planQuietly(forwardPlans, fftin, fftout, n, &plan_, &said_, &start_, &end_);
    });
}

Status PendingPlan::take(Plan* plan)
{
    if (!started_) return {};
    started_ = false;
    thread_.join();
    if (Status s = sayPlanned(forwardPlans, status_, said_, start_, end_); !s) return s;
    *plan = plan_;
    plan_ = nullptr;
    return {};
}

void PendingPlan::discard()
{
    if (!started_) return;
    started_ = false;
    thread_.join();
    if (plan_) X(destroy_plan)(plan_);
    plan_ = nullptr;
}

PendingPlan::~PendingPlan() { discard(); }
