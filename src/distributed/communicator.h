// The ranks of one run under MPI, and how a fault on one of them ends all.
//
// The programs keep one prime's array spread over P processes (ranks);
// every rank runs the same stages on its share, and the stages meet at the
// collective steps (the transposes, the reductions).  A stage that fails
// on one rank must not leave the others waiting in a collective that the
// failing rank never reaches.  So every collective step first agrees on
// the ranks' outcomes (agree): each rank brings its Status, and all learn
// whether any failed.  A rank that fails between two such steps goes on
// to the next agreement without doing more work (its callers pass the
// failed Status up, and the entry point calls agree once more if the
// failure was not yet agreed), and every rank then ends with a message and
// status 1.  Where a rank cannot reach an agreement (a fault inside a
// step), abortAll ends every rank through MPI_Abort after its message.
#pragma once

#include "type/status.h"

#include <mpi.h>

#include <cstdint>

// MPI for the life of the object: initialised for threads that leave the
// MPI calls to the main thread (OpenMP loops run inside each rank between
// the calls), finalised at the end.
class MpiSession {
public:
    MpiSession(int* argc, char*** argv);
    ~MpiSession();
    MpiSession(const MpiSession&) = delete;
    MpiSession& operator=(const MpiSession&) = delete;
    // The library gave less thread support than the stages need.
    bool threadsSupported() const { return threadsSupported_; }

private:
    bool threadsSupported_ = false;
};

class Communicator {
public:
    // A private duplicate of comm, so that no other traffic on comm can
    // match this one's messages.
    explicit Communicator(MPI_Comm comm);
    ~Communicator();
    Communicator(const Communicator&) = delete;
    Communicator& operator=(const Communicator&) = delete;

    int rank() const { return rank_; }
    int size() const { return size_; }
    MPI_Comm comm() const { return comm_; }
    // One Complex (32 bytes) as one MPI element.
    MPI_Datatype element() const { return element_; }

    // Every rank's outcome, for all: this rank's failure as it is; when
    // only others failed, a failure that names the lowest of them.  Every
    // rank must call it at the same step.  A failure it returns has been
    // agreed: the caller passes it up, and no rank takes another step.
    Status agree(const Status& local) const;

    // The last agreement, at the entry point, with the run's outcome: every
    // rank calls it once, so that a failure that came up after the last
    // collective step (or on its way to one) reaches all.  It is agree,
    // unless a failure was agreed already: then every rank knows, and it
    // returns outcome as it is.
    Status settle(const Status& outcome) const;

    // Prints message on standard error (prefixed with the rank) and ends
    // every rank with status 1.  For a fault where the others cannot be
    // told at an agreement.
    [[noreturn]] void abortAll(const char* message) const;

private:
    MPI_Comm comm_ = MPI_COMM_NULL;
    MPI_Datatype element_ = MPI_DATATYPE_NULL;
    int rank_ = 0, size_ = 1;
    mutable bool agreedFailure_ = false;
};
