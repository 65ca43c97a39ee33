/*
 * Builds the tables of a row cut once, in the constructor: each rank's block of leading rows is
 * completed with the partner rows, sorted and appended to one list, while the lookups from a row
 * to its rank and place are filled.
 */
#include "distributed/rowcut.h"

#include <algorithm>

namespace {

// The leading rows: those k1 <= partner(k1).
int64_t leadingRows(int64_t n1, RowPairing pairing)
{
    switch (pairing) {
    case RowPairing::mirror: return n1 / 2 + 1 < n1 ? n1 / 2 + 1 : n1;  // 0 .. floor(n1/2)
    case RowPairing::twisted: return (n1 + 1) / 2;                     // 0 .. floor((n1-1)/2)
    default: return n1;
    }
}

}  // namespace

RowCut::RowCut(int64_t n1, int parts, RowPairing pairing)
    : n1_(n1), pairing_(pairing), leading_(leadingRows(n1, pairing), parts)
{
    owner_.assign(static_cast<size_t>(n1), 0);
    index_.assign(static_cast<size_t>(n1), 0);
    start_.push_back(0);
    for (int r = 0; r < parts; ++r) {
        std::vector<int64_t> mine;
        for (int64_t k1 = leadBegin(r); k1 < leadEnd(r); ++k1) {
            mine.push_back(k1);
            // A row that is its own partner goes in once: mirrored with n1 = 8, rows 0 and 4.
            if (partner(k1) != k1) mine.push_back(partner(k1));
        }
        // Partners fall as k1 rises (1, 7, 2, 6 from leading rows 1 and 2), while places count in
        // increasing order.
        std::sort(mine.begin(), mine.end());
        for (size_t i = 0; i < mine.size(); ++i) {
            owner_[static_cast<size_t>(mine[i])] = r;
            index_[static_cast<size_t>(mine[i])] = static_cast<int64_t>(i);
        }
        list_.insert(list_.end(), mine.begin(), mine.end());
        start_.push_back(static_cast<int64_t>(list_.size()));
    }
}

int64_t RowCut::largest() const
{
    int64_t most = 0;
    for (size_t r = 0; r + 1 < start_.size(); ++r) most = std::max(most, start_[r + 1] - start_[r]);
    return most;
}
