// The two directions of the plans and how a plan's lines are printed.
#include "fft/wisdom.h"

const Direction forwardPlans{FFTW_FORWARD, prof::forwardWisdom, "plan creation failed\n", "Plan generation"};
const Direction inversePlans{FFTW_BACKWARD, prof::inverseWisdom, "inverse plan creation failed\n",
                             "Inverse plan generation time"};

Status sayPlanned(const Direction& d, const Status& planned, const std::string& said, double start, double end)
{
    std::fputs(said.c_str(), stderr);
    if (!planned) return planned;
    print_time(d.timeLabel, start, end);
    return {};
}
