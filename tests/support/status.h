// Test support: a failure said as the program's entry says it.
#pragma once

#include "type/status.h"

#include <cstdio>

// Prints the message of a failure on standard error, as runsteps does when
// a stage fails, and tells whether the call went through: the tests that
// capture standard error see the text a user would read.
inline bool said(const Status& status)
{
    if (!status) std::fputs(status.message().c_str(), stderr);
    return status.ok();
}
