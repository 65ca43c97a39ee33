// The processes of a run that spreads one prime over many (the programs
// built on MPI): what the driver asks of them.  A run of one process has
// none (Run::ranks is nullptr), and this layer knows nothing of MPI.
//
// Every rank runs the driver: the same checks, the same stages, each
// stage on its share.  Rank 0 alone touches the run's files (the lock,
// the records, the results file, the report on standard output).  A
// failure that may come up on one rank only (the lock, a file, the memory
// of one machine, a fault in a stage) is agreed at once, so that no rank
// waits in a collective step that another will never reach.
#pragma once

#include "records/record.h"
#include "type/status.h"

struct Half;
struct Run;

class Ranks {
public:
    virtual ~Ranks() = default;
    virtual int rank() const = 0;
    virtual int size() const = 0;
    // Rank 0: the one that writes.
    bool writes() const { return rank() == 0; }
    // Every rank's outcome, for all: a failure on any makes every rank's
    // a failure, with a message that names the rank that failed.
    virtual Status agree(const Status& local) const = 0;
    // The last agreement, at the entry point (Communicator::settle).
    virtual Status settle(const Status& outcome) const = 0;
    // Whether this rank can hold its share of the run, before any work:
    // the split of n over the ranks, and the memory this rank needs
    // against what its machine leaves it.  Not agreed: the caller agrees.
    virtual Status fits(const Run& run) const = 0;
    // One half over the ranks, from its making to its scan; its record in
    // *record on rank 0, which writes the record file.  Agreed.
    virtual Status computeHalf(const Run& run, const Half& half, ResultRecord* record) = 0;
    // The halves' arrays go, once both halves are done.
    virtual Status release() = 0;
};
