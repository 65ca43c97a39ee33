// RUNSTEPS_THREADS for the programs an end-to-end test starts, for one
// stretch of the test (support/environment.h).
#pragma once

#include "support/environment.h"

// Sets RUNSTEPS_THREADS (or unsets it for nullptr), restored when it goes.
class ThreadsVariable : public ScopedVariable {
public:
    explicit ThreadsVariable(const char* value) : ScopedVariable("RUNSTEPS_THREADS", value) {}
};
