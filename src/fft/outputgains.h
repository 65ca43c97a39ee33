// The gains of a transform's outputs, measured on random input.
//
// A computed transform's outputs carry a mean relative error (gain.cpp
// says where it comes from), and X[0] does not share the others': it is a
// plain sum where they go through rounded twiddles and constants, and
// Rader's X[0] = x[0] + U[0] skips the kernel and the second transform.
// gain.cpp takes out the gain of the whole array; the difference between
// X[0] and the rest stays, and where a short transform is one of many (a
// split's rows) its X[0] is a band of the long transform's outputs.  This
// measures both, so that X[0] can be given the others' gain
// (shorttransform.h): the others' by Parseval's identity
//
//   sum_{k>0} |X_k|^2 = L sum |x|^2 - |sum x|^2,
//
// X[0]'s against its exact value sum x, every sum in double words.
#pragma once

#include "fft/gain.h"
#include "precision/profile.h"

#include <cstdint>
#include <functional>

struct OutputGains {
    Real rest = 0;   // the outputs other than X[0]
    Real first = 0;  // X[0]
};

// transform(x, y): y = the unnormalised forward DFT of the L elements x
// (x left as it was).  Rounds of random input are taken until at least
// `outputs` outputs are measured, and at least leastRounds: the others'
// gain averages out as 1/sqrt(outputs) (a few hundredths of an eps at
// 2^13), X[0]'s, one output a round, as 1/sqrt(rounds).
constexpr int64_t minRounds = 8;
OutputGains measureGains(int64_t L, int64_t outputs, const std::function<void(const Complex*, Complex*)>& transform,
                         int64_t leastRounds = minRounds);

// X[0] given a gain of `correction` more (a few eps at most), formed
// apart and added on average (gain.h): rounded to nearest, a product below
// half an ulp of X[0] would round away, and with it every matching of
// under a quarter of an eps.  The dither's key is X[0]'s own bits, so that
// it is the same for every thread count.
inline void matchFirstOutput(Complex& x0, Real correction)
{
    if (correction == 0) return;
    for (int p = 0; p < 2; ++p) {
        int e = 0;
        const auto key = static_cast<uint64_t>(prof::rsignificand(x0[p], &e)) ^ static_cast<uint64_t>(e) << 48 ^
                         static_cast<uint64_t>(p);
        x0[p] = addOnAverage(x0[p], static_cast<double>(x0[p] * correction), key);
    }
}
