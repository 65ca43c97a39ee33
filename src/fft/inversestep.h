// The inverse transform step.
#pragma once

#include "fft/workarrays.h"
#include "storage/runconfig.h"
#include "type/status.h"

// Inverse step: loads basename+source divided by n into work.in, executes
// work's inverse plan and writes work.out to basename+result.
Status fft_INV(const RunConfig& run, const WorkArrays& work, const char* source, const char* result);
