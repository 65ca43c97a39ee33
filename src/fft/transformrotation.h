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
#include "precision/profile.h"
#include "special/twiddletable.h"

#include <cstdint>
#include <functional>

// Below this length the rotation is left to the pair's moments: its
// effect, about n beta against a goal of 100 eps sqrt(n), is a small share
// of the goal there, and the chirp's transform would be one more of the
// run's few.
inline constexpr int64_t rotationMeasuredFrom = int64_t{1} << 18;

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

// The sums of Y_k x_k over one of the fixed blocks [begin, end) of k,
// Y[i] holding Y_(begin + i); merged in block order.
struct RotationSums {
    CompensatedSum re, im;
    void merge(const RotationSums& later)
    {
        re.merge(later.re);
        im.merge(later.im);
    }
};
// element(k) gives Y_k.
template <class Element>
RotationSums rotationSums(const Chirp& chirp, int64_t begin, int64_t end, Element element)
{
    RotationSums s;  // a local, which no load of an element can alias
    for (int64_t k = begin; k < end; ++k) {
        Real x[2];
        chirp.at(k, x);
        const Complex& y = element(k);
        s.re.add(y[0] * x[0] - y[1] * x[1]);
        s.im.add(y[0] * x[1] + y[1] * x[0]);
    }
    return s;
}
inline RotationSums rotationBlock(const Chirp& chirp, const Complex* Y, int64_t begin, int64_t end)
{
    return rotationSums(chirp, begin, end, [Y, begin](int64_t k) -> const Complex& { return Y[k - begin]; });
}
// beta from the sums over all n outputs.
Real rotationOf(const Chirp& chirp, const RotationSums& total);

// The rotation of transform(z): z (n elements) is filled with the chirp,
// transform leaves the transform's outputs in `outputs` (z itself for one
// in place), output k at place(k).  Sums in the fixed blocks of the
// threaded loops, combined in block order: the same bits for every thread
// count.  z and outputs are left holding the chirp's transform.
Real measureRotation(int64_t n, Complex* z, const std::function<void()>& transform, const Complex* outputs,
                     const std::function<int64_t(int64_t)>& place);
