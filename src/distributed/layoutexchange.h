// Elements of one index range moved between two layouts over the ranks,
// in bounded memory.
//
// A layout says, for each global index i of a range, the rank that holds
// element i and its place in that rank's buffer.  Neither side of a move
// need know which indexes the other holds: a rank names the elements it
// walks (its own, in an order of its choosing) by their global indexes,
// and the rank that holds each index on the other side looks up its place
// there itself.  So a move from a layout that only answers "who holds i"
// costs no table of the range on any rank.
//
// gather pulls: each rank walks the elements it is to receive, asks the
// holders of their indexes in the source layout for them, and writes the
// answers where its walk says.  scatter pushes: each rank walks the
// elements it holds and sends each, with its index, to the rank that
// holds that index in the target layout, which writes it at its place.
//
// Both go in rounds: a rank walks at most budget / P elements a round,
// so that no rank receives more than budget elements (or indexes) in one.
// The buffers, made once, are budget (8 + 32) bytes of the receiving side
// (an index and an element each) and budget / P (36 + 32) bytes of the
// walking side: at the default budget 40 MiB, and 68 MiB / P more.  Every rank takes the same number of
// rounds (the most any rank needs), with nothing to send once its walk is
// done.
#pragma once

#include "distributed/communicator.h"
#include "precision/profile.h"
#include "type/status.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Where each element of one index range lies: the rank that holds it and
// its place in that rank's buffer.  position(i) is asked on owner(i) only.
// Both are called on many threads at once.
struct RowLayout {
    std::function<int(int64_t)> owner;
    std::function<int64_t(int64_t)> position;
};

// The elements a rank walks: count of them; fill(first, last, index, here)
// writes, for its walk's elements first .. last - 1, the global index each
// goes by on the other side and its place in this rank's buffer.  Called
// on many threads at once for disjoint ranges.
struct LocalWalk {
    int64_t count = 0;
    std::function<void(int64_t first, int64_t last, int64_t* index, int64_t* here)> fill;
};

class LayoutExchange {
public:
    // Elements a rank receives in one round, at most: 1 Mi.
    static constexpr int64_t budgetElements = int64_t{1} << 20;

    static Status make(const Communicator& comm, int threads, std::unique_ptr<LayoutExchange>* made,
                       int64_t budget = budgetElements);

    LayoutExchange(const LayoutExchange&) = delete;
    LayoutExchange& operator=(const LayoutExchange&) = delete;
    ~LayoutExchange();

    // to[here] = from[source.position(index)] on source.owner(index), for
    // each element of walk.  from and to may not overlap.
    void gather(const Complex* from, const RowLayout& source, const LocalWalk& walk, Complex* to) const;

    // to[target.position(index)] = offset + from[here] on target.owner(index),
    // for each element of walk, the sum formed on the walking rank as
    // offset[0] + re, offset[1] + im (none without an offset).
    void scatter(const Complex* from, const LocalWalk& walk, Complex* to, const RowLayout& target,
                 const Complex* offset = nullptr) const;

    // The elements of the buffers, in units of one Complex (the indexes
    // counted at their bytes): for the memory check.
    static int64_t bufferElements(int ranks, int64_t budget = budgetElements);

private:
    LayoutExchange(const Communicator& comm) : comm_(comm) {}
    // One round's walk: fills index_, here_ and peer_ for its elements,
    // sorts them by peer (order_, sortedIndex_), counts them by peer and
    // tells each peer its count.  Returns the elements walked.
    int64_t walkRound(const LocalWalk& walk, int64_t round, const RowLayout& layout) const;
    void displace(const int* counts, int* at) const;

    const Communicator& comm_;
    int threads_ = 1;
    int64_t budget_ = 0, perRound_ = 0;
    // The walking side's, perRound_ each.
    mutable std::vector<int64_t> index_, here_, order_, sortedIndex_;
    mutable std::vector<int> peer_;
    Complex* sent_ = nullptr;
    // The receiving side's, budget_ each.
    mutable std::vector<int64_t> incoming_;
    Complex* received_ = nullptr;
    mutable std::vector<int> sendCount_, sendAt_, recvCount_, recvAt_;
};
