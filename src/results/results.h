// The odd and the even result: scans over the transformed sequences.
#pragma once

#include "fft/packedpair.h"
#include "precision/profile.h"
#include "records/record.h"

#include <cstddef>
#include <cstdint>
#include <memory>

enum class Parity { odd, even };

// What the scan of one half gives: the record that the run keeps and the
// report reads, and the further values its diagnostic block shows.
struct HalfResult {
    Parity parity = Parity::odd;
    ResultRecord record;
    // The result line's raw sum, "(res = ...)": res / q (odd), 2 res (even).
    Real rawSum = 0;
    // Odd half only (0 in the even half): the terms of log r and log h1,
    // log r = realCorrection + kummerRes and log h1 = hCorrection + kummerRes.
    Real realCorrection = 0, kummerRes = 0, logR = 0, hCorrection = 0;
    // The processor clock at the start and the end of the scan.
    double start = 0, end = 0;
};

// X: transformed LGodd, Y: transformed AK.
HalfResult oddResult(const Complex* X, const Complex* Y, int64_t n, int64_t q, uint64_t N,
                     const int64_t* divisors);
// X: transformed LGeven, Y: transformed S.
HalfResult evenResult(const Complex* X, const Complex* Y, int64_t n, int64_t q, uint64_t N,
                      const int64_t* divisors);
// The same from the one array of a pair that was separated in place:
// the odd pair (LGodd, AK), the even pair (S, LGeven).
HalfResult oddResult(const SeparatedInPlace& pair, int64_t q, uint64_t N, const int64_t* divisors);
HalfResult evenResult(const SeparatedInPlace& pair, int64_t q, uint64_t N, const int64_t* divisors);

// The scan of a half by its blocks, for a pair whose array is held in
// pieces (one process's share): each block's members are brought together
// by the caller, its partial result formed anywhere, and the partials
// folded in block order, which gives the bits of the scans above for any
// way of spreading the blocks.
class BlockScan {
public:
    BlockScan(Parity parity, int64_t n, int64_t q, uint64_t N, const int64_t* divisors);
    ~BlockScan();
    BlockScan(const BlockScan&) = delete;
    BlockScan& operator=(const BlockScan&) = delete;

    int64_t blocks() const;
    // The leading indexes j of block b: [blockBegin(b), blockEnd(b)).
    int64_t blockBegin(int64_t b) const;
    int64_t blockEnd(int64_t b) const;
    // The bytes of a block's partial result.
    std::size_t partialBytes() const;
    // Block b's partial result into partial, from pairs[2 (j - begin)] =
    // A[j] and pairs[2 (j - begin) + 1] = B[j] of the separated pair (the
    // odd pair (LGodd, AK), the even pair (S, LGeven)).  Safe on many
    // threads at once.
    void scanBlock(int64_t b, const Complex* pairs, void* partial) const;
    // The next block's partial result, in block order from block 0.
    void add(const void* partial);
    // The result once every block is added.
    HalfResult finish();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
