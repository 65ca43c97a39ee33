// The plans of the transforms.
//
// Every transform is a one-dimensional complex DFT of length n, out of
// place from fftin to fftout and unnormalised: the forward plan computes
// X_k = sum_j x_j e^{-2 pi i jk/n}, the inverse plan the same with +i, so
// inverse(forward(x)) = n x.
#pragma once

#include "fft/splittransform.h"
#include "fft/wisdom.h"
#include "precision/profile.h"
#include "type/status.h"

#include <cstdint>
#include <memory>
#include <string>

// The forward and the inverse plan from fftin to fftout, in *plan.
Status mkplan(Complex* fftin, Complex* fftout, int64_t n, Plan* plan);
Status mkinverseplan(Complex* fftin, Complex* fftout, int64_t n, Plan* plan);

// The forward transform split in two rounds (splittransform.h), for an n
// that has such a split, on `threads` threads, in *split: its short plans
// go through the forward wisdom file, and its lines are those of mkplan.
// inPlace: for its in-place form alone.
Status mksplit(int64_t n, int threads, std::unique_ptr<SplitTransform>* split, bool inPlace = false);

// The plan of direction d from fftin to fftout, made without printing.
Status planQuietly(const Direction& d, Complex* fftin, Complex* fftout, int64_t n, Plan* made, std::string* said,
                   double* start, double* end);
