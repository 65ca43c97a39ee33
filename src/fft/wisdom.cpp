// The two directions of the plans and how a plan's lines are printed.
#include "fft/wisdom.h"

namespace {

// The files carry the library variant's prefix: the two builds' plans
// cannot be read by each other.
const std::string forwardFile = std::string("wisdom-outplace-") + prof::fftwVariant + "-estimate.txt";
const std::string inverseFile = std::string("wisdom-outplace-inverse-") + prof::fftwVariant + "-estimate.txt";

}  // namespace

const Direction forwardPlans{FFTW_FORWARD, forwardFile.c_str(), "plan creation failed\n", "Plan generation"};
const Direction inversePlans{FFTW_BACKWARD, inverseFile.c_str(), "inverse plan creation failed\n",
                             "Inverse plan generation time"};

Status sayPlanned(const Direction& d, const Status& planned, const std::string& said, double start, double end)
{
    std::fputs(said.c_str(), stderr);
    if (!planned) return planned;
    print_time(d.timeLabel, start, end);
    return {};
}
