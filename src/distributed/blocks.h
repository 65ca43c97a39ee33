// A global index range [0, count) cut into parts of consecutive indices,
// one per rank, as evenly as whole units of `unit` indices allow.
//
// Part r is [begin(r), begin(r + 1)) with begin(r) = unit floor(r U / P),
// U = ceil(count / unit), clipped to count: the parts differ by at most one
// unit, and every part but the last starts and ends on a multiple of unit
// (so that a batch of unit neighbours that starts on such a multiple never
// straddles two ranks).  A part may be empty when count < P unit.
#pragma once

#include <algorithm>
#include <cstdint>

class Blocks {
public:
    Blocks(int64_t count, int parts, int64_t unit = 1) : count_(count), parts_(parts), unit_(unit) {}

    int64_t count() const { return count_; }
    int parts() const { return parts_; }

    int64_t begin(int r) const
    {
        const int64_t units = (count_ + unit_ - 1) / unit_;
        return std::min(count_, unit_ * (units * r / parts_));
    }
    int64_t end(int r) const { return begin(r + 1); }
    int64_t size(int r) const { return end(r) - begin(r); }

    // The largest part.
    int64_t largest() const
    {
        int64_t most = 0;
        for (int r = 0; r < parts_; ++r) most = std::max(most, size(r));
        return most;
    }

    // The part that holds index i (0 <= i < count): the last r with
    // begin(r) <= i.
    int owner(int64_t i) const
    {
        const int64_t units = (count_ + unit_ - 1) / unit_;
        // floor(r U / P) <= i / unit for r <= ((i/unit + 1) P - 1) / U.
        int r = static_cast<int>(((i / unit_ + 1) * parts_ - 1) / units);
        while (r > 0 && begin(r) > i) --r;
        while (r + 1 < parts_ && begin(r + 1) <= i) ++r;
        return r;
    }

private:
    int64_t count_;
    int parts_;
    int64_t unit_;
};
