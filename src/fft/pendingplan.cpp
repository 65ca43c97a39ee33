// The forward plan made in the background.
#include "fft/pendingplan.h"

#include "fft/plans.h"
#include "fft/wisdom.h"

#include <omp.h>

void PendingPlan::start(Complex* fftin, Complex* fftout, int64_t n, int threads)
{
    started_ = true;
    // FFTW_ESTIMATE neither reads nor writes the arrays, so the makers may
    // fill them meanwhile; nothing else in a run calls the planner.
    // OpenMP's team size belongs to the thread that set it: a new thread
    // starts from OpenMP's default (OMP_NUM_THREADS, or every core), so
    // the planner's thread takes the run's count before anything it calls
    // could open a parallel region.
    thread_ = std::thread([this, fftin, fftout, n, threads] {
        omp_set_num_threads(threads);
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
