// A run over the ranks of a communicator: each rank holds 1/P of each
// half's packed pair, makes its share of the sequences, takes part in the
// distributed split transform, separates its pairs where they lie and
// scans, with every sum formed block by block as on one process
// (blockgather.h), so that the records have the bits of the one-process
// memory mode for every P and thread count.  An n without a split is cut
// as the one process cuts it (distributedsplit.h), and where its rows are
// too long for one rank each row is spread over all of them
// (spreadrows.h).  One rank runs as the one-process memory mode, whatever
// n.
#pragma once

#include "distributed/communicator.h"
#include "distributed/distributedrader.h"
#include "distributed/distributedsplit.h"
#include "run/memoryhalves.h"
#include "fft/transformrotation.h"
#include "run/ranks.h"

#include <memory>

class SpreadRanks : public Ranks {
public:
    explicit SpreadRanks(const Communicator& comm) : comm_(comm) {}
    int rank() const override { return comm_.rank(); }
    int size() const override { return comm_.size(); }
    Status agree(const Status& local) const override { return comm_.agree(local); }
    Status settle(const Status& outcome) const override { return comm_.settle(outcome); }
    Status fits(const Run& run) const override;
    Status computeHalf(const Run& run, const Half& half, ResultRecord* record) override;
    // The arrays, and the rows' transform with its plans (before the run
    // ends FFTW's threads).
    Status release() override
    {
        spreadRows_.reset();
        return arrays_ ? arrays_->releaseAll() : Status{};
    }

private:
    // One rank: the run is the plain program's memory mode, in these
    // arrays.  Its whole array is this rank's share, and the spread
    // transform's tiles, transposes and gathering passes would only add
    // time (twice the one process's at q = 10^8) and their buffers, with
    // each thread's gathered rows (past the memory bound there).
    bool alone() const { return comm_.size() == 1; }
    int ranksOnThisMachine() const;
    // A half over the ranks through transform t (DistributedSplitTransform,
    // or SpreadRowsTransform where a row is too long for one rank).
    template <class Transform>
    Status spreadHalf(const Transform& t, const Run& run, const Half& half, ResultRecord* record);

    const Communicator& comm_;
    std::unique_ptr<MemoryArrays> arrays_;
    // The spread transform's errors shown by a chirp (transformrotation.h),
    // measured in the first half: both halves' transforms have the same
    // bits.
    ChirpErrors errors_;
    // Rader's transform of rows spread over the ranks (spreadrows.h), made
    // in the first half and kept for the second: its kernel is a
    // transform's work.
    std::shared_ptr<const DistributedRader> spreadRows_;
};
