// The plans of the transforms, made through the wisdom files.
#include "fft/plans.h"

// The plan of direction d from fftin to fftout, made without printing.
Status planQuietly(const Direction& d, Complex* fftin, Complex* fftout, int64_t n, Plan* made, std::string* said,
                   double* start, double* end)
{
    *made = nullptr;
    if (fftin == fftout) {
        // The plans are out of place: the same array on both sides would be
        // planned as an in-place transform the rest of the run does not expect.
        return Status::failure("*************************************************\n"
                               "*** ERROR: fftin == fftout. FFT in not INPLACE. *\n"
                               "*************************************************\n");
    }
    return throughWisdom(
        d,
        [&]() -> Status {
            // One transform dimension (n, stride 1 in, stride 1 out) and one
            // loop of a single transform.
            X(iodim64) dim{n, 1, 1};
            X(iodim64) loop{1, 1, 1};
            *made = X(plan_guru64_dft)(1, &dim, 1, &loop, fftin, fftout, d.sign, FFTW_ESTIMATE);
            return *made ? Status{} : Status::failure(d.failure);
        },
        said, start, end);
}

namespace {

Status makePlan(const Direction& d, Complex* fftin, Complex* fftout, int64_t n, Plan* made)
{
    std::string said;
    double start = 0, end = 0;
    const Status planned = planQuietly(d, fftin, fftout, n, made, &said, &start, &end);
    return sayPlanned(d, planned, said, start, end);
}

}  // namespace

Status mkplan(Complex* fftin, Complex* fftout, int64_t n, Plan* plan) { return makePlan(forwardPlans, fftin, fftout, n, plan); }

Status mkinverseplan(Complex* fftin, Complex* fftout, int64_t n, Plan* plan)
{
    return makePlan(inversePlans, fftin, fftout, n, plan);
}

Status mksplit(int64_t n, int threads, std::unique_ptr<SplitTransform>* split, bool inPlace)
{
    std::string said;
    double start = 0, end = 0;
    const Status made = throughWisdom(
        forwardPlans, [&] { return SplitTransform::make(n, threads, split, inPlace, SplitTransform::longPrimeRow, true); }, &said, &start,
        &end);
    return sayPlanned(forwardPlans, made, said, start, end);
}
