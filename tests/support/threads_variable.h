// RUNSTEPS_THREADS for the programs an end-to-end test starts, for one
// stretch of the test: the e2e binary runs every test in one process, and
// a value left behind would change the runs of the tests after it.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <string>

// Sets RUNSTEPS_THREADS (or unsets it for nullptr) for the programs a
// test starts, and restores the test's own environment when it goes.
class ThreadsVariable {
public:
    ThreadsVariable(const ThreadsVariable&) = delete;
    ThreadsVariable& operator=(const ThreadsVariable&) = delete;
    explicit ThreadsVariable(const char* value)
    {
        if (const char* old = std::getenv("RUNSTEPS_THREADS")) saved_ = old, had_ = true;
        if (value)
            setenv("RUNSTEPS_THREADS", value, 1);
        else
            unsetenv("RUNSTEPS_THREADS");
    }
    ~ThreadsVariable()
    {
        if (had_)
            setenv("RUNSTEPS_THREADS", saved_.c_str(), 1);
        else
            unsetenv("RUNSTEPS_THREADS");
    }

private:
    std::string saved_;
    bool had_ = false;
};
