// Two sequences through one transform: packing them into one complex
// sequence, and separating the two transforms from the packed one.
#pragma once

#include "fft/paircorrection.h"
#include "special/twiddletable.h"
#include "storage/arraywriter.h"
#include "precision/profile.h"

#include <cstdint>

// Two sequences through one transform.  Both members of a pair share a
// symmetry that makes the transform of a real sequence recoverable from the
// transform of a complex one: a real sequence (the even pair) has
// X[(n-j) mod n] = conj X[j], a real sequence times e^{-i pi m/n} (the odd
// pair) has X[n-1-j] = conj X[j].  The pair a, b goes through the
// transform as z = (a - shift b) + i c b, with c a power of two that gives
// c b 1.4 to 2.8 times the 2-norm of a - shift b, and the two transforms
// are separated afterwards (fftPair then takes out the transform's gains
// and rotation, paircorrection.h, and adds shift B back).
enum class Symmetry { Real, Twisted };

// The partner of index j under the pair's symmetry: n - 1 - j (Twisted),
// (n - j) mod n (Real), without a division: this runs once an element.
inline int64_t pairPartner(int64_t j, int64_t n, Symmetry symmetry)
{
    return symmetry == Symmetry::Twisted ? n - 1 - j : (j == 0 ? 0 : n - j);
}

// The power of two c for the pair whose exact moments are members
// (expectedMoments): c^2 |b|^2 is 2 to 8 times |a - shift b|^2.
Real pairScale(const PairMoments& members);
// z = (a - shift b) + i c b, written over z (which may be b itself).  Each
// member is first brought exactly into its form: its real part (Real), or
// its real factor times the exact twiddle (Twisted).  releaseMembers: a
// and b are mappings that are not read again, whose pages go back as they
// are packed.
// into: z is a file, filled by this writer (with buffers of pairStretch
// elements) instead of through the mapping z.
inline constexpr int64_t pairStretch = 4096;
void packPair(Complex* z, const Complex* a, const Complex* b, int64_t n, Symmetry symmetry, Real c, Real shift = 0,
              bool releaseMembers = false, ArrayWriter* into = nullptr);
// Z, the transform of z, separated into the transform A of a and B of b
// (A may be Z itself).  Both come out with the exact symmetry of their
// kind.  releaseZ: Z is a shared mapping that is not read again, whose
// pages go back to the page cache as the pass reads them.
// correction: applied to each pair of elements as it is separated (the
// element at the smaller index; its partner is stored as its conjugate).
// writers: A and B are new files, filled by these (each with buffers of
// separationBuffer elements) instead of through the mappings A and B.
struct MemberWriters {
    ArrayWriter* a;
    ArrayWriter* b;
};
inline constexpr int64_t separationBuffer = 2 * pairStretch;
void separatePair(const Complex* Z, Complex* A, Complex* B, int64_t n, Symmetry symmetry, Real c,
                  bool releaseZ = false, const MemberCorrection* correction = nullptr,
                  const MemberWriters* writers = nullptr);
// The three moments of the members that separatePair gives from Z, before
// any correction (over j >= 1 for withoutMean), read from Z alone.
PairMoments separatedMoments(const Complex* Z, int64_t n, Symmetry symmetry, Real c, bool withoutMean);

// --- one array for a pair -------------------------------------------------
//
// A pair can live in one array of n elements from its making to its
// scan.  The makers leave the two members' real factors in the two parts
// of each element (sequences.h, makeRealFactors): z[m] = (u_a, u_b), the
// members' elements being u (Real) or u e^{-i pi m/n} (Twisted, with the
// makers' own twiddles, so that each element has the bits of the maker's).
// The moments are taken and the pair packed in place; the transform runs
// in place; and the separation leaves the two corrected transforms where
// the packed one was: for each conjugate pair of indexes (j, p), j < p,
// A[j] at the place of j and B[j] at the place of p (their partners'
// elements are their conjugates), and an index that is its own partner
// apart, in SeparatedInPlace.

// Where element k of a transform lies in its array: k itself, or (after
// an in-place split transform of n = n1 n2, splittransform.h) in the
// split's transposed order, k = k1 + n1 k2 at k1 n2 + k2.
struct OutputOrder {
    int64_t n1 = 1, n2 = 1;
    bool transposed = false;
    int64_t at(int64_t k) const { return transposed ? (k % n1) * n2 + k / n1 : k; }
};

// The exact moments of the members held as factors in z (expectedMoments).
PairMoments factorMoments(const Complex* z, int64_t n, Symmetry symmetry, Real shift, bool withoutMean);
// z[m] = (a - shift b) + i c b from the factors in z[m], with the bits of
// packPair for the same members.
void packFactors(Complex* z, int64_t n, Symmetry symmetry, Real c, Real shift);
// separatedMoments of Z, its elements in the given order.
PairMoments separatedMoments(const Complex* Z, const OutputOrder& order, int64_t n, Symmetry symmetry, Real c,
                             bool withoutMean);

// The two transforms left in Z by separateInPlace, with the same bits as
// separatePair's A and B.
struct SeparatedInPlace {
    const Complex* Z = nullptr;
    OutputOrder order;
    int64_t n = 0;
    Symmetry symmetry = Symmetry::Real;
    // The indexes that are their own partners (0 and n/2 of a real pair,
    // (n-1)/2 of a twisted one), at most two, and their A and B.
    int selfCount = 0;
    int64_t selfIndex[2] = {-1, -1};
    Complex selfA[2] = {}, selfB[2] = {};

    int64_t partner(int64_t j) const;
    // A[j] and B[j] for an index j <= partner(j).
    void members(int64_t j, Complex* a, Complex* b) const;
};
void separateInPlace(Complex* Z, const OutputOrder& order, int64_t n, Symmetry symmetry, Real c,
                     const MemberCorrection& correction, SeparatedInPlace* out);

// --- the same passes by their parts --------------------------------------
//
// For a pair whose array is held in pieces (one process's share of it,
// with the elements anywhere in the share): the elements one at a time,
// and the sums one fixed block of the threaded loops at a time, to be
// merged in block order.  The passes above are made of these, so that
// the pieces give the same bits.

// packFactors on one element, z the factors of element m.
class FactorPacker {
public:
    FactorPacker(int64_t n, Symmetry symmetry, Real c, Real shift);
    void pack(Complex& z, int64_t m) const;

private:
    Symmetry symmetry_;
    Real c_, shift_;
    TwiddleTable twiddles_;
};
// factorMoments' sums over the block [begin, end), factors[m - begin] the
// factors of element m; twiddles: those of n for a twisted pair.
MomentSums factorBlockMoments(const Complex* factors, int64_t begin, int64_t end, Symmetry symmetry, bool withoutMean,
                              const TwiddleTable& twiddles);
// The pairs (j, partner(j)) by their smaller index j < separatedPairCount.
int64_t separatedPairCount(int64_t n, Symmetry symmetry);
// separatedMoments' sums over the block [begin, end) of those j, with
// pairs[2 (j - begin)] the element of Z at j and pairs[2 (j - begin) + 1]
// that at its partner.
SquareSums separatedBlockSquares(const Complex* pairs, int64_t begin, int64_t end, int64_t n, Symmetry symmetry, Real c,
                                 bool withoutMean);
// separateInPlace on one pair j <= partner(j), whose elements lie at at
// and atPartner of Z; an index that is its own partner goes into out's
// self members (out's Z and order are the caller's to set).
class PairSeparator {
public:
    PairSeparator(int64_t n, Symmetry symmetry, Real c, const MemberCorrection& correction, SeparatedInPlace* out);
    void separate(Complex* Z, int64_t j, int64_t at, int64_t atPartner) const;

private:
    int64_t n_;
    Symmetry symmetry_;
    Real c_;
    MemberCorrection correction_;
    SeparatedInPlace* out_;
};
