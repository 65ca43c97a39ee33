// The rows k1 < n1 of a distributed transform's output (distributedsplit.h)
// over the ranks, with a row and the row it pairs with on one rank.
//
// The scans read each character together with its conjugate: element k
// with n - k in the even half, with n - 1 - k in the odd one.  For
// k = k1 + n1 k2,
//
//   n - k     = (n1 - k1) + n1 (n2 - 1 - k2)   (k1 > 0),  n1 (n2 - k2)  (k1 = 0),
//   n - 1 - k = (n1 - 1 - k1) + n1 (n2 - 1 - k2),
//
// so the partner of an element of row k1 lies in row n1 - k1 (row 0 in row
// 0) or in row n1 - 1 - k1.  When the rows are cut so that each row's
// partner row is on the same rank, every rank scans its pairs with no
// message.  The cut: the leading rows (those not above their partner, in
// increasing order) go in consecutive blocks to the ranks (Blocks), and
// each rank holds the partners of its leading rows too.  So the leading
// rows, the order in which a scan visits the pairs, pass from rank to rank
// in rank order, as the rank-order fold needs (orderedfold.h).  Without a
// pairing every row leads, and the cut is Blocks(n1, P).
#pragma once

#include "distributed/blocks.h"

#include <cstdint>
#include <vector>

enum class RowPairing {
    none,     // each row alone
    mirror,   // k1 with n1 - k1, 0 with 0: element k with n - k
    twisted,  // k1 with n1 - 1 - k1: element k with n - 1 - k
};

class RowCut {
public:
    RowCut(int64_t n1, int parts, RowPairing pairing);

    int64_t count() const { return n1_; }
    RowPairing pairing() const { return pairing_; }

    // The row that row k1 pairs with (k1 itself without a pairing).
    int64_t partner(int64_t k1) const
    {
        switch (pairing_) {
        case RowPairing::mirror: return k1 == 0 ? 0 : n1_ - k1;
        case RowPairing::twisted: return n1_ - 1 - k1;
        default: return k1;
        }
    }

    // The leading rows are 0 .. leading() - 1; rank r's are
    // [leadBegin(r), leadEnd(r)).
    int64_t leading() const { return leading_.count(); }
    int64_t leadBegin(int r) const { return leading_.begin(r); }
    int64_t leadEnd(int r) const { return leading_.begin(r + 1); }

    // Rank r's rows, in increasing order, and how many.
    const int64_t* rows(int r) const { return &list_[static_cast<size_t>(start_[static_cast<size_t>(r)])]; }
    int64_t size(int r) const { return start_[static_cast<size_t>(r) + 1] - start_[static_cast<size_t>(r)]; }
    int64_t largest() const;

    // The rank that holds row k1, and the place of k1 among its rows.
    int owner(int64_t k1) const { return owner_[static_cast<size_t>(k1)]; }
    int64_t index(int64_t k1) const { return index_[static_cast<size_t>(k1)]; }

private:
    int64_t n1_;
    RowPairing pairing_;
    Blocks leading_;
    std::vector<int64_t> list_, start_, index_;  // rows rank by rank; where each rank's start; k1's place
    std::vector<int> owner_;
};
