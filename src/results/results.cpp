// The odd and the even result: one pass over the two transforms of a half.
//
// Index the characters modulo q by chi_k(g) = exp(2 pi i k / (q-1)).  After
// the forward transforms, element j of an odd sequence belongs to the odd
// character k = 2j + 1 and element j of an even sequence to the even
// character k = 2j.  With R = gamma + log(2 pi):
//
// odd chi, X = sum chi~(a) log Gamma(a/q), Y = sum chi~(a) a/q (chi~ the
// conjugate character, sums over a = 1 .. q-1):
//     |L(1, chi)|  = pi |Y| / sqrt q,
//     |L'(1, chi)| = pi |R Y + X| / sqrt q,
//     L'/L(1, chi) = R + X / Y;
// even chi != chi_0, X = sum chi~(a) log Gamma(a/q), Y = -sum chi~(a) zeta''(0, a/q):
//     |L(1, chi)|  = 2 |X| / sqrt q,
//     |L'(1, chi)| = |2 R X + Y| / sqrt q,
//     L'/L(1, chi) = R + Y / (2 X).
//
// The half's share of the Euler-Kronecker constant of a field is the sum
// of Re L'/L(1, chi) over the half's characters of that field; conjugate
// characters are both in the half, so imaginary parts cancel.  The parts
// Re(X/Y) (or Re(Y/X)/2) are added up in a compensated sum that keeps its
// low part, and R, a double word, is added count times to that double word:
// the result is as good as a sum of the characters' own terms R + Re(X/Y)
// in twice the working precision.  A sum rounded to one Real before n R is
// added would cancel two numbers of size n R and lose digits in proportion
// to n.  In the same way the sum of log |L(1, chi)| is the logarithm of the
// product of the |L(1, chi)|^2, each formed with the head of its constant
// factor; the tail's share is added once for all characters.
//
// The characters of the subfield of degree (q-1)/d are those with d | k.
// For each divisor only those are visited: in the odd half k = 2j+1 with d
// odd, j = (d-1)/2 + i d; in the even half the real subfield's characters,
// lcm(2, d) | k, that is j a multiple of d (odd d) or of d/2 (even d).
//
// One scan serves both halves; what is particular to a half (the terms,
// the constants, the sentinel, the character indexes and the fields' strides)
// is in OddHalf and EvenHalf.  The scan only computes: output/halfreport
// prints its value afterwards.
//
// The scan visits each conjugate pair of characters chi_k, chi_{q-1-k} once,
// at the element of the smaller index, and takes both into the sums (see
// Scanner::scanBlock).  It cuts that index range into blocks of a fixed length, fills
// one partial result per block in parallel and combines them in block
// order, so that the result is the same for any number of threads.  Each
// extreme is taken over the member with the smaller index (the two have
// equal moduli), so the printed index is always min(k, q-1-k).
#include "results/results.h"

#include "special/logconst.h"
#include "results/scan.h"
#include "arith/dword.h"
#include "parallel/progress.h"
#include "type/type.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <variant>
#include <vector>

namespace {

// Characters per block of the parallel loops (independent of the thread count).
constexpr int64_t blockLength = 1 << 13;

// Combines extremes of later blocks into a: only a strictly better value
// replaces one, so among equals the earlier block (smaller index) wins.
void mergeExtremes(Extremes& a, const Extremes& b)
{
    if (b.min < a.min) {
        a.min = b.min;
        a.kmin = b.kmin;
    }
    if (b.max > a.max) {
        a.max = b.max;
        a.kmax = b.kmax;
    }
}

// The characters j = offset + i step (i >= 0, j < n) of one field.
struct Stride {
    int64_t offset, step, count;
};

// Adds the terms t[j - j0], j0 <= j < j1, of each stride to its sum (and
// the low parts lo[j - j0] to its error term, where the block has any):
// the per-field sums read the terms the scan has just formed for its
// block, so each character's quotient is computed once and the block is
// in cache.
void addStrides(const std::vector<Stride>& strides, const Real* t, const Real* lo, int64_t j0, int64_t j1,
                std::vector<CompensatedSum>& sums)
{
    for (std::size_t u = 0; u < strides.size(); ++u) {
        const Stride& st = strides[u];
        int64_t j = st.offset;
        if (j < j0) j += (j0 - st.offset + st.step - 1) / st.step * st.step;
        CompensatedSum sum = sums[u];  // a local, which no load of a term can alias
        if (lo)
            for (; j < j1; j += st.step) {
                sum.add(t[j - j0]);
                sum.err += lo[j - j0];
            }
        else
            for (; j < j1; j += st.step) sum.add(t[j - j0]);
        sums[u] = sum;
    }
}

// The block's terms and their low parts, one pair of buffers per thread,
// made once.
struct TermBuffers {
    Real* terms;
    Real* low;
};
TermBuffers claimTermBuffers()
{
    thread_local std::vector<Real> buffer;
    buffer.resize(2 * static_cast<std::size_t>(blockLength));
    return {buffer.data(), buffer.data() + blockLength};
}

// v holds the conjugate of u to the bit: the same real part, the imaginary
// part with its sign flipped.  Compared as words of the slots, so that the
// test costs no floating-point work (and unequal padding only sends a pair
// the longer way).
bool conjugates(const Complex& u, const Complex& v)
{
    uint64_t a[4], b[4];
    std::memcpy(a, &u, sizeof a);
    std::memcpy(b, &v, sizeof b);
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && (a[3] ^ prof::slotSignBit) == b[3];
}

// A product of positive factors kept as a significand in [1/2, 1) and a
// binary exponent.  Its logarithm is the sum of the factors' logarithms at
// one multiplication a factor (each rounding, of relative size eps, costs
// the logarithm an absolute eps, as a rounded logarithm would) and one
// logarithm a block.  Renormalised every 64 factors: the factors here, the
// squares |L(1, chi)|^2, stay far inside 2^(+-200), so the significand
// never leaves the exponent range.
struct LogProduct {
    Real m = 1;
    int64_t e = 0;
    int pending = 0;

    void mul(Real z)
    {
        m = m * z;
        if (++pending == 64) normalize();
    }
    void normalize()
    {
        int k = 0;
        m = prof::rfrexp(m, &k);
        e += k;
        pending = 0;
    }
};

// Sum of log z over the blocks' products (z the factors), as a double word.
struct LogSum {
    CompensatedSum significands;
    int64_t exponent = 0;

    void merge(LogProduct p)
    {
        if (p.m == 1 && p.e == 0) return;  // no factor (or a product of exactly 1)
        p.normalize();
        significands.add(prof::rlog(p.m));
        exponent += p.e;
    }
    DWord value() const { return significands.value() + logTwoDW() * static_cast<Real>(exponent); }
};

// Per-block partial results of a scan.
struct BlockResult {
    CompensatedSum ek;
    LogProduct modulus;
    Extremes a, b, c;
    std::vector<CompensatedSum> fields;  // one per stride
    BlockResult(Real sentinel, std::size_t strides) : a(sentinel), b(sentinel), c(sentinel), fields(strides) {}
};

// Where the sum of a divisor's field comes from when no stride is summed
// for it: its field has none of the half's characters, or all of them.
constexpr int64_t noCharacter = -1, everyCharacter = -2;

// One character's share of the scan.
struct Character {
    Real term;     // Re L'/L(1, chi) - R: the character's share of the sums
    Real im;       // Im L'/L(1, chi)
    Real modulus;  // the quantity whose extremes give those of |L(1, chi)|
    Real factor;   // |L(1, chi)|^2 up to the factor c / c.hi of its half
};

// What is particular to the odd half.  Element j is the odd character
// k = 2j + 1, its conjugate 2(n-1-j) + 1.  With X the log Gamma and Y the
// AK transform, L'/L(1, chi) = R + X/Y = R + q J, I = q^2 |Y|^2 =
// (q^2 / pi^2) q |L(1,chi)|^2 and W = |R Y + X|^2 = (q / pi^2) |L'(1,chi)|^2.
struct OddHalf {
    Real qr, Rhi;
    // |L(1,chi)|^2 = c I, c = pi^2 / q^3.  The factors c.hi I are of the
    // size of |L(1,chi)|^2, so that each costs the logarithm a rounding of
    // the size of eps (log I would round at the size of eps log q^3).
    DWord c;
    // |L(1, chi)| = lScale sqrt(I) / lDivisor, |L'(1, chi)| = lPrimeScale sqrt(W) / sqrt q.
    Real lScale, lDivisor, lPrimeScale;
    Real sentinel = prof::realMax;  // where the minima start
    int64_t first = 0;              // the first element that is a character
    int64_t unlisted = noCharacter;

    OddHalf(Real q, DWord R)
        : qr(q), Rhi(R.hi), c((piDW() * piDW()) / q / q / q), lScale(pi), lDivisor(q * prof::rsqrt(q)), lPrimeScale(pi)
    {
    }
    long characterIndex(int64_t j) const { return static_cast<long>(2 * j + 1); }
    // The conjugate character's element.
    int64_t partner(int64_t j, int64_t n) const { return n - 1 - j; }
    int64_t lastLeading(int64_t n) const { return (n - 1) / 2; }  // the last j <= n - 1 - j
    Character evaluate(const Complex& x, const Complex& y) const
    {
        const auto [I, J, P] = oddQuotients(x, y, qr);  // |qY|^2, Re(X / (q Y)), Im(X / Y)
        return {qr * J, P, I, c.hi * I};
    }
    Real measureDerivative(const Complex& x, const Complex& y) const
    {
        const Real wr = Rhi * y[0] + x[0], wi = Rhi * y[1] + x[1];
        return wr * wr + wi * wi;
    }
    // The odd characters of the field of an odd d, j = (d-1)/2 + i d; an
    // even d has none.
    std::vector<Stride> makeStrides(uint64_t N, const int64_t* divisors, int64_t n, std::vector<int64_t>& which) const
    {
        std::vector<Stride> out;
        for (uint64_t t = 1; t < N; ++t) {
            const int64_t d = divisors[t];
            const int64_t offset = (d - 1) / 2;
            if (d % 2 == 0 || offset >= n) continue;
            which[t] = static_cast<int64_t>(out.size());
            out.push_back({offset, d, (n - offset + d - 1) / d});
        }
        return out;
    }
    Real formRawSum(Real res) const { return res / qr; }
};

// What is particular to the even half.  Element j is the even character
// k = 2j, its conjugate 2(n-j); element 0 belongs to chi_0 and is never
// read.  With X the log sine and Y the S transform, L'/L(1, chi) =
// R + Re(Y/X)/2 + i Im(Y/X)/2, G = |X|^2 = (q / 4) |L(1,chi)|^2 and
// W = |2 R X + Y|^2 = q |L'(1,chi)|^2.
struct EvenHalf {
    Real qr, R2;
    // |L(1,chi)|^2 = c G, c = 4/q: the factors are c.hi G.
    DWord c;
    Real lScale, lDivisor, lPrimeScale;
    // The minima of this half start at the largest finite x87 extended
    // value in both builds (widened exactly in binary128).
    Real sentinel = RL(0x1.fffffffffffffffep+16383);
    int64_t first = 1;
    int64_t unlisted = everyCharacter;

    EvenHalf(Real q, DWord R)
        : qr(q), R2(R.hi + R.hi), c(DWord{4, 0} / q), lScale(2), lDivisor(prof::rsqrt(q)), lPrimeScale(1)
    {
    }
    long characterIndex(int64_t j) const { return static_cast<long>(2 * j); }
    int64_t partner(int64_t j, int64_t n) const { return n - j; }
    int64_t lastLeading(int64_t n) const { return n / 2; }  // the last j <= n - j
    Character evaluate(const Complex& x, const Complex& y) const
    {
        const auto [G, H, V] = evenQuotients(x, y);  // |X|^2, Re(Y / X), Im(Y / X) / 2
        return {RL(0.5) * H, V, G, c.hi * G};
    }
    Real measureDerivative(const Complex& x, const Complex& y) const
    {
        const Real wr = y[0] + R2 * x[0], wi = y[1] + R2 * x[1];
        return wr * wr + wi * wi;
    }
    // The real subfield of the field of d: j a multiple of d (odd d) or of
    // d/2 (even d), 0 < j < n.  An odd d and 2d have the same one
    // (lcm(2, d) = 2d), so each step is summed once; a step of 1 takes
    // every character.
    std::vector<Stride> makeStrides(uint64_t N, const int64_t* divisors, int64_t n, std::vector<int64_t>& which) const
    {
        std::vector<Stride> out;
        for (uint64_t t = 1; t < N; ++t) {
            const int64_t d = divisors[t];
            const int64_t step = d % 2 != 0 ? d : d / 2;
            if (step == 1) continue;
            for (std::size_t u = 0; u < out.size() && which[t] < 0; ++u)
                if (out[u].step == step) which[t] = static_cast<int64_t>(u);
            if (which[t] < 0) {
                which[t] = static_cast<int64_t>(out.size());
                out.push_back({step, step, n > 1 ? (n - 1) / step : 0});
            }
        }
        return out;
    }
    Real formRawSum(Real res) const { return res + res; }
};

// The scan of one half.  The parts Re(X/Y) (or Re(Y/X)/2) of L'/L(1, chi)
// are summed, the squares |L(1, chi)|^2 multiplied up, and over one member
// of every conjugate pair the extremes taken of Q = |L'/L(1,chi)|^2, of the
// modulus (I or G) and of W.
// The scan's result, and the sum of log |L(1, chi)| as a double word.
struct Scanned {
    HalfResult result;
    DWord logModulus;
};

// The two transforms of a half as stored arrays, X[j] and Y[j].
struct StoredMembers {
    const Complex* X;
    const Complex* Y;
    void at(int64_t j, const Complex** x, const Complex** y, Complex*, Complex*) const
    {
        *x = X + j;
        *y = Y + j;
    }
    // The partner's elements are the conjugates of j's, to the bit.
    bool conjugatePartner(int64_t j, int64_t p) const { return conjugates(X[j], X[p]) && conjugates(Y[j], Y[p]); }
};

// The two transforms as the in-place separation left them: the partner
// of a pair is held as its conjugate, never apart.  The odd half's X and
// Y are the pair's A and B, the even half's its B and A.
struct PackedMembers {
    const SeparatedInPlace& separated;
    bool swapped;
    void at(int64_t j, const Complex** x, const Complex** y, Complex* tx, Complex* ty) const
    {
        if (swapped)
            separated.members(j, ty, tx);
        else
            separated.members(j, tx, ty);
        *x = tx;
        *y = ty;
    }
    bool conjugatePartner(int64_t, int64_t) const { return true; }
};

// A buffer of a block's members, as a caller that gathered them left it:
// A[j] and B[j] of the separated pair at pairs[2 (j - begin)] and the
// place after.  The odd half's X and Y are A and B, the even half's B
// and A.
struct GatheredMembers {
    const Complex* pairs;
    int64_t begin;
    bool swapped;
    void at(int64_t j, const Complex** x, const Complex** y, Complex*, Complex*) const
    {
        const Complex* a = pairs + 2 * (j - begin);
        *x = swapped ? a + 1 : a;
        *y = swapped ? a : a + 1;
    }
    bool conjugatePartner(int64_t, int64_t) const { return true; }
};

// The scan of one half, block by block: the blocks' partial results, in
// any order and on any thread (or process), then folded in block order
// (add) into the half's result (finish).
template <class Half>
class Scanner {
public:
    Scanner(Parity parity, const Half& h, int64_t n, uint64_t N, const int64_t* divisors)
        : parity_(parity), h_(h), n_(n), N_(N), divisors_(divisors), R_(sharedRdw()), which_(N, h.unlisted),
          strides_(h.makeStrides(N, divisors, n, which_)), last_(h.lastLeading(n)),
          blocks_((last_ + blockLength) / blockLength), all_(h.sentinel, 0), fieldSums_(strides_.size())
    {
        out_.parity = parity;
        out_.start = stageClock();
    }

    int64_t blocks() const { return blocks_; }
    int64_t blockBegin(int64_t b) const { return b == 0 ? h_.first : b * blockLength; }
    int64_t blockEnd(int64_t b) const { return (b + 1) * blockLength <= last_ ? (b + 1) * blockLength : last_ + 1; }
    std::size_t strideCount() const { return strides_.size(); }
    Real sentinel() const { return h_.sentinel; }

    // The scan visits each conjugate pair of characters once, at its
    // leading element j (the smaller index; its partner p is n - 1 - j in
    // the odd half, n - j in the even one): L'/L(1, conj chi) is the
    // conjugate of L'/L(1, chi), so the pair adds twice the real part to
    // every sum it belongs to (a field holds both or neither), and each
    // extreme is taken over the leading elements alone.  Where the stored
    // transforms have the exact symmetry of a real sequence's (the pair
    // separation gives it), X[p] and Y[p] are the conjugates of X[j] and
    // Y[j] to the bit, and the partner's term is the same number: it is
    // counted by doubling, which is exact.  Elsewhere (a transform made on
    // its own, or damaged) the partner is evaluated as well, and both
    // terms go into the sums: the result is that of a scan of every
    // character.
    template <class Members>
    void scanBlock(int64_t b, const Members& members, BlockResult& r) const
    {
        const Half& h = h_;
        const int64_t n = n_;
        const TermBuffers buf = claimTermBuffers();
        const int64_t j0 = blockBegin(b), j1 = blockEnd(b);
        bool split = false;  // a pair whose elements are not conjugates
        // The block's running sums and extremes are locals: kept in the
        // block's result, every store of a term could alias them.
        CompensatedSum ek;
        LogProduct modulus;
        Extremes ea(h.sentinel), eb(h.sentinel), ec(h.sentinel);
        Complex heldX, heldY, heldPX, heldPY;
        for (int64_t j = j0; j < j1; ++j) {
            const Complex *X, *Y;
            members.at(j, &X, &Y, &heldX, &heldY);
            const Character ch = h.evaluate(*X, *Y);
            const int64_t p = h.partner(j, n);
            Real t = ch.term, lo = 0;
            modulus.mul(ch.factor);
            if (p != j) {
                if (members.conjugatePartner(j, p)) {
                    t = ch.term + ch.term;
                    modulus.mul(ch.factor);
                } else {
                    const Complex *PX, *PY;
                    members.at(p, &PX, &PY, &heldPX, &heldPY);
                    const Character other = h.evaluate(*PX, *PY);
                    const DWord both = twoSum(ch.term, other.term);
                    t = both.hi;
                    lo = both.lo;
                    modulus.mul(other.factor);
                    split = true;
                }
            }
            buf.terms[j - j0] = t;
            buf.low[j - j0] = lo;
            ek.add(t);
            ek.err += lo;
            const long k = h.characterIndex(j);
            const Real lr = R_.hi + ch.term;
            ea.update(lr * lr + ch.im * ch.im, k);
            eb.update(ch.modulus, k);
            ec.update(h.measureDerivative(*X, *Y), k);
        }
        r.ek = ek;
        r.modulus = modulus;
        r.a = ea;
        r.b = eb;
        r.c = ec;
        addStrides(strides_, buf.terms, split ? buf.low : nullptr, j0, j1, r.fields);
        progress::advance(j1 - j0);
    }

    // The next block's partial result, in block order.
    void add(const BlockResult& r)
    {
        all_.ek.merge(r.ek);
        logL_.merge(r.modulus);
        mergeExtremes(all_.a, r.a);
        mergeExtremes(all_.b, r.b);
        mergeExtremes(all_.c, r.c);
        for (std::size_t u = 0; u < strides_.size(); ++u) fieldSums_[u].merge(r.fields[u]);
    }

    // Every block scanned here, on the run's threads.
    template <class Members>
    void scanAll(const Members& members)
    {
        progress::Stage stage(parity_ == Parity::odd ? "OddResult computation" : "EvenResult computation",
                              last_ + 1 - h_.first);
        std::vector<BlockResult> part(static_cast<std::size_t>(blocks_), BlockResult(h_.sentinel, strides_.size()));
#pragma omp parallel for schedule(dynamic, 1)
        for (int64_t b = 0; b < blocks_; ++b) scanBlock(b, members, part[static_cast<std::size_t>(b)]);
        stage.end();
        for (const BlockResult& r : part) add(r);
    }

    // The result from the blocks added.
    Scanned finish()
    {
        const Half& h = h_;
        const int64_t n = n_;
        HalfResult& out = out_;
        const BlockResult& all = all_;
        // The whole sums of L'/L(1, chi): over the half's characters, and
        // over those of each field.
        const int64_t count = n > h.first ? n - h.first : 0;  // the characters chi != chi_0
        const DWord total = all.ek.value() + R_ * static_cast<Real>(count);
        ResultRecord& rec = out.record;
        rec.divisorSums.resize(N_);
        if (N_ > 0) rec.divisorSums[0] = total.hi;
        for (uint64_t t = 1; t < N_; ++t) {
            const int64_t u = which_[t];
            rec.divisorSums[t] =
                u == noCharacter      ? 0
                : u == everyCharacter ? total.hi
                                      : (fieldSums_[static_cast<std::size_t>(u)].value() +
                                         R_ * static_cast<Real>(strides_[static_cast<std::size_t>(u)].count))
                                            .hi;
        }

        // The sum of log |L(1, chi)| is the logarithm of the product of the
        // factors c.hi |.|^2, halved, and log(c / c.hi) = c.lo / c.hi once
        // per character.
        const Real cTail = RL(0.5) * (h.c.lo / h.c.hi);
        const DWord logModulus = logL_.value() * RL(0.5) + twoProd(static_cast<Real>(count), cTail);
        rec.logPi = logModulus.hi;

        rec.res = all.ek.value().hi;
        out.rawSum = h.formRawSum(rec.res);
        const Real sqrtq = prof::rsqrt(h.qr);
        const Extremes &Qx = all.a, &Mx = all.b, &Wx = all.c;
        rec.kmin = Qx.kmin, rec.kmax = Qx.kmax, rec.kminL = Mx.kmin, rec.kmaxL = Mx.kmax;
        rec.kminLprime = Wx.kmin, rec.kmaxLprime = Wx.kmax;
        rec.max = prof::rsqrt(Qx.max);
        rec.min = prof::rsqrt(Qx.min);
        rec.maxL = h.lScale * prof::rsqrt(Mx.max) / h.lDivisor;
        rec.minL = h.lScale * prof::rsqrt(Mx.min) / h.lDivisor;
        rec.maxLprime = h.lPrimeScale * prof::rsqrt(Wx.max) / sqrtq;
        rec.minLprime = h.lPrimeScale * prof::rsqrt(Wx.min) / sqrtq;
        // A half without characters chi != chi_0 (the even half of q = 3)
        // has no extremes: the sentinels above are no values of any
        // character.
        if (count == 0) {
            rec.noCharacters = true;
            rec.max = rec.min = rec.maxL = rec.minL = rec.maxLprime = rec.minLprime = 0;
        }
        out.end = stageClock();
        return {out, logModulus};
    }

private:
    Parity parity_;
    Half h_;
    int64_t n_;
    uint64_t N_;
    const int64_t* divisors_;
    DWord R_;
    std::vector<int64_t> which_;  // index into strides, or one of noCharacter, everyCharacter
    std::vector<Stride> strides_;
    int64_t last_, blocks_;
    // The fold: the sums and extremes of the blocks added so far.
    BlockResult all_;
    LogSum logL_;
    std::vector<CompensatedSum> fieldSums_;
    HalfResult out_;
};

// The odd half's result from its scan: log r = sum log |L(1,chi)| over
// the odd characters; with the class number formula h1 = 2q prod(|B_{1,chi}|
// / 2) and |B_{1,chi}| = |Y|, log h1 = log(2q) - n log 2 + sum log |Y| =
// (1 - n)(log q + log 2) + K, K = sum log(q |Y|) = log r - n cL, where
// log |L(1,chi)| = log(pi sqrt(I) / q^(3/2)) = log(I)/2 + cL.
HalfResult completeOdd(Scanned scanned, int64_t n, int64_t q)
{
    auto& [out, logr] = scanned;
    const DWord logq = logOfInteger(q);
    const DWord cL = logPiDW() - logq * RL(1.5);
    const DWord realcorrection = cL * static_cast<Real>(n);
    const DWord K = logr - realcorrection;
    const DWord Hcorr = (logq + logTwoDW()) * static_cast<Real>(1 - n);
    out.realCorrection = realcorrection.hi;
    out.kummerRes = K.hi;
    out.logR = logr.hi;
    out.hCorrection = Hcorr.hi;
    out.record.logh1 = (Hcorr + K).hi;
    out.record.Kummer = prof::rexp(logr.hi);
    out.end = stageClock();
    return out;
}

// The record's logPi of the even half is log Pi_even, the sum over the
// n - 1 even characters chi != chi_0 of log(2 |X| / sqrt q): the scan's
// result as it is.
HalfResult completeEven(Scanned scanned, int64_t, int64_t) { return scanned.result; }

template <class Members>
HalfResult oddResultOf(const Members& members, int64_t n, int64_t q, uint64_t N, const int64_t* divisors)
{
    Scanner scanner(Parity::odd, OddHalf(static_cast<Real>(q), sharedRdw()), n, N, divisors);
    scanner.scanAll(members);
    return completeOdd(scanner.finish(), n, q);
}

template <class Members>
HalfResult evenResultOf(const Members& members, int64_t n, int64_t q, uint64_t N, const int64_t* divisors)
{
    Scanner scanner(Parity::even, EvenHalf(static_cast<Real>(q), sharedRdw()), n, N, divisors);
    scanner.scanAll(members);
    return completeEven(scanner.finish(), n, q);
}

}  // namespace

HalfResult oddResult(const Complex* X, const Complex* Y, int64_t n, int64_t q, uint64_t N,
                     const int64_t* divisors)
{
    return oddResultOf(StoredMembers{X, Y}, n, q, N, divisors);
}

HalfResult evenResult(const Complex* X, const Complex* Y, int64_t n, int64_t q, uint64_t N,
                      const int64_t* divisors)
{
    return evenResultOf(StoredMembers{X, Y}, n, q, N, divisors);
}

HalfResult oddResult(const SeparatedInPlace& pair, int64_t q, uint64_t N, const int64_t* divisors)
{
    return oddResultOf(PackedMembers{pair, false}, pair.n, q, N, divisors);
}

HalfResult evenResult(const SeparatedInPlace& pair, int64_t q, uint64_t N, const int64_t* divisors)
{
    return evenResultOf(PackedMembers{pair, true}, pair.n, q, N, divisors);
}

// --- the scan by its blocks ------------------------------------------------

namespace {

// A block's partial result as bytes: the fixed members, then the fields.
struct PartialCore {
    CompensatedSum ek;
    LogProduct modulus;
    Extremes a, b, c;
};

}  // namespace

struct BlockScan::Impl {
    Parity parity;
    int64_t n, q;
    std::variant<Scanner<OddHalf>, Scanner<EvenHalf>> scanner;
    Impl(Parity parity, int64_t n, int64_t q, uint64_t N, const int64_t* divisors)
        : parity(parity), n(n), q(q),
          scanner(parity == Parity::odd
                      ? decltype(scanner){std::in_place_index<0>, Parity::odd, OddHalf(static_cast<Real>(q), sharedRdw()),
                                          n, N, divisors}
                      : decltype(scanner){std::in_place_index<1>, Parity::even,
                                          EvenHalf(static_cast<Real>(q), sharedRdw()), n, N, divisors})
    {
    }
};

BlockScan::BlockScan(Parity parity, int64_t n, int64_t q, uint64_t N, const int64_t* divisors)
    : impl_(std::make_unique<Impl>(parity, n, q, N, divisors))
{
}

BlockScan::~BlockScan() = default;

int64_t BlockScan::blocks() const
{
    return std::visit([](const auto& s) { return s.blocks(); }, impl_->scanner);
}

int64_t BlockScan::blockBegin(int64_t b) const
{
    return std::visit([b](const auto& s) { return s.blockBegin(b); }, impl_->scanner);
}

int64_t BlockScan::blockEnd(int64_t b) const
{
    return std::visit([b](const auto& s) { return s.blockEnd(b); }, impl_->scanner);
}

std::size_t BlockScan::partialBytes() const
{
    const std::size_t strides = std::visit([](const auto& s) { return s.strideCount(); }, impl_->scanner);
    return sizeof(PartialCore) + strides * sizeof(CompensatedSum);
}

void BlockScan::scanBlock(int64_t b, const Complex* pairs, void* partial) const
{
    std::visit(
        [&](const auto& s) {
            BlockResult r(s.sentinel(), s.strideCount());
            s.scanBlock(b, GatheredMembers{pairs, s.blockBegin(b), impl_->parity == Parity::even}, r);
            const PartialCore core{r.ek, r.modulus, r.a, r.b, r.c};
            auto* bytes = static_cast<unsigned char*>(partial);
            std::memcpy(bytes, &core, sizeof core);
            if (!r.fields.empty())
                std::memcpy(bytes + sizeof core, r.fields.data(), r.fields.size() * sizeof(CompensatedSum));
        },
        impl_->scanner);
}

void BlockScan::add(const void* partial)
{
    std::visit(
        [&](auto& s) {
            BlockResult r(s.sentinel(), s.strideCount());
            PartialCore core{{}, {}, Extremes(s.sentinel()), Extremes(s.sentinel()), Extremes(s.sentinel())};
            const auto* bytes = static_cast<const unsigned char*>(partial);
            std::memcpy(&core, bytes, sizeof core);
            if (!r.fields.empty())
                std::memcpy(r.fields.data(), bytes + sizeof core, r.fields.size() * sizeof(CompensatedSum));
            r.ek = core.ek;
            r.modulus = core.modulus;
            r.a = core.a;
            r.b = core.b;
            r.c = core.c;
            s.add(r);
        },
        impl_->scanner);
}

HalfResult BlockScan::finish()
{
    if (impl_->parity == Parity::odd) return completeOdd(std::get<0>(impl_->scanner).finish(), impl_->n, impl_->q);
    return completeEven(std::get<1>(impl_->scanner).finish(), impl_->n, impl_->q);
}
