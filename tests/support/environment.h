// An environment variable of the programs an end-to-end test starts, set
// for one stretch of the test: the e2e binary runs every test in one
// process, and a value left behind would change the runs of the tests
// after it.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <string>

// Sets the variable name (or unsets it for nullptr) for the programs a
// test starts, and restores the test's own environment afterwards.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name)) saved_ = old, had_ = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable()
    {
        if (had_)
            setenv(name_.c_str(), saved_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::string name_, saved_;
    bool had_ = false;
};
