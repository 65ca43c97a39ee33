// Transforms of a half as small vectors, and the scans fed with them.
#pragma once

#include "results/results.h"

#include <cstdint>
#include <vector>

namespace scaninput {

// One element of a transform; Complex itself is an array type.
struct Cx {
    Real re, im;
};
static_assert(sizeof(Cx) == sizeof(Complex));
inline Cx c(Real re, Real im = 0) { return {re, im}; }
inline const Complex* data(const std::vector<Cx>& v) { return reinterpret_cast<const Complex*>(v.data()); }

inline HalfResult odd(const std::vector<Cx>& X, const std::vector<Cx>& Y, int64_t q, const std::vector<int64_t>& divisors)
{
    return oddResult(data(X), data(Y), static_cast<int64_t>(X.size()), q, divisors.size(), divisors.data());
}

inline HalfResult even(const std::vector<Cx>& X, const std::vector<Cx>& Y, int64_t q, const std::vector<int64_t>& divisors)
{
    return evenResult(data(X), data(Y), static_cast<int64_t>(X.size()), q, divisors.size(), divisors.data());
}

}  // namespace scaninput
