// The rotation of a computed transform, measured on a chirp.
//
// To first order a computed transform of length n is (1 + g + i beta) X
// plus noise, with g and beta the means, over its outputs, of fixed
// errors of its constants, tables and steps: the same for every input.
// Parseval's identity gives the gains of a packed pair's two members
// (paircorrection.h), but not beta: a rotation leaves every |X_j| as it
// is.  The pair's cross moment sees beta only through the two members,
// and where the error is not the same for every output (a split's columns
// and rows each carry their own), those moments weigh the outputs by the
// members' sizes and see another rotation: at n = 2500038 in the extended
// build they took beta = -0.30 eps where the transform's rotation was
// -0.23 eps, which left the odd sums of L'/L and log r 0.9 and 0.7 goals
// off.  A rotation moves a share beta of each member into the other, and
// with it every sum over n characters by n beta.
//
// A chirp has a transform known in closed form, every output of the same
// modulus:
//   n even:  x_m = e^{i pi m^2/n},         X_k = sqrt(n) e^{i pi/4} conj(x_k),
//   n odd:   x_m = e^{i pi (n+1) m^2/n},   X_k = (h|n) eps_n sqrt(n) conj(x_k),
// h = (n+1)/2, (h|n) Jacobi's symbol and eps_n = 1 or i for n = 1 or 3
// mod 4 (the quadratic Gauss sum, completed square: (n+1)/2 is the
// inverse of 2 mod n).  The phase of the constant is a multiple of pi/4,
// exact; so the rotation of the computed transform Y of x is
//   beta = arg( conj(phase) sum_k Y_k x_k ),
// with the chirp's elements from the exactly reduced twiddle table.  Over
// n outputs the rounding noise averages to about eps/sqrt(n).  The chirp
// goes through the very transform the pair takes, in the pair's own array
// before the pair is made there: no memory beyond it, one transform more.
#pragma once

#include "arith/dword.h"
#include "parallel/threads.h"
#include "precision/profile.h"
#include "special/twiddletable.h"

#include <cstdint>
#include <functional>
#include <vector>

// Below this length the rotation is left to the pair's moments: its
// effect, about n beta against a goal of 100 eps sqrt(n), is a small share
// of the goal there (the extended build within it at every prime measured
// up to 2 10^6 without the chirp), and the chirp's transform would be one
// more of a run's two in a sweep's every prime.
inline constexpr int64_t rotationMeasuredFrom = int64_t{1} << 20;

class Chirp {
public:
    explicit Chirp(int64_t n);
    // x_m = e^{i pi e_m/n}, e_m = m^2 (n even) or (n+1) m^2 (n odd) mod 2n.
    void at(int64_t m, Real* x) const;
    int64_t length() const { return n_; }
    // The phase of X_k / conj(x_k): k eighths of a turn, k in 0..7.
    int phaseEighths() const { return eighths_; }

private:
    int64_t n_;
    int eighths_;
    TwiddleTable table_;
};

// The sums of Y_k x_k (merged in a fixed order: block order, then class
// order).
struct RotationSums {
    CompensatedSum re, im;
    void merge(const RotationSums& later)
    {
        re.merge(later.re);
        im.merge(later.im);
    }
};

// The outputs k = r + classes i of class r, i < classCount(n, classes, r).
inline int64_t classCount(int64_t n, int64_t classes, int64_t r) { return (n - r + classes - 1) / classes; }

// The sums of class r over block b of its i (the fixed blocks of the
// threaded loops, threads.h); element(k) gives Y_k.
template <class Element>
RotationSums classBlockSums(const Chirp& chirp, int64_t classes, int64_t r, int64_t b, Element element)
{
    const int64_t count = classCount(chirp.length(), classes, r);
    const int64_t begin = b * blockSize, end = begin + blockSize < count ? begin + blockSize : count;
    RotationSums s;  // a local, which no load of an element can alias
    for (int64_t i = begin; i < end; ++i) {
        const int64_t k = r + classes * i;
        Real x[2];
        chirp.at(k, x);
        const Complex& y = element(k);
        s.re.add(y[0] * x[0] - y[1] * x[1]);
        s.im.add(y[0] * x[1] + y[1] * x[0]);
    }
    return s;
}
// The blocks of class r.
inline int64_t classBlocks(int64_t n, int64_t classes, int64_t r) { return blockCount(classCount(n, classes, r)); }

// What the chirp shows of a transform whose outputs fall into classes of
// their own error: k mod n1 for a split, whose row k1 = k mod n1 carries
// the error of its columns' output k1 and of its twiddles.  With few
// classes of many outputs, each class's own rotation would move its share
// of every sum as the mean one moves the whole (at q = 964477901, 50 rows
// of 9644779 outputs, that left the sums of the fields of degree 5 1.6
// goals off); with one class, the mean alone.
struct ChirpErrors {
    bool measured = false;
    Real rotation = 0;  // the mean rotation beta
    int64_t classes = 1;
    // d_r: class r's outputs are (1 + d_r) times the mean's (empty for
    // one class).
    struct Deviation {
        Real re = 0, im = 0;
    };
    std::vector<Deviation> deviation;
    // z_k (1 - d_(k mod classes)), each part on average (gain.h,
    // addOnAverage), keyed by k alone.
    void takeOut(int64_t k, Real* z) const;
};

// From the sums of each class, in class order.
ChirpErrors chirpErrors(const Chirp& chirp, int64_t classes, const std::vector<RotationSums>& perClass);

// The errors of transform(): z (n elements) is filled with the chirp,
// transform leaves the outputs in `outputs` (z itself for one in place),
// output k at place(k).  Each class's blocks summed, merged in block and
// then class order: the same bits for every thread count.  z and outputs
// are left holding the chirp's transform.
ChirpErrors measureChirpErrors(int64_t n, int64_t classes, Complex* z, const std::function<void()>& transform,
                               const Complex* outputs, const std::function<int64_t(int64_t)>& place);

// The deviations taken out of a transform z of n held in `order`
// (packedpair.h), on the run's threads.
struct OutputOrder;
void takeOutDeviations(const ChirpErrors& errors, Complex* z, int64_t n, const OutputOrder& order);
