// The check before the first stage: what the run will need against what
// it can have, memory in either mode and, in the files mode, the disk of
// its folder for the array files it will write.  A run that cannot fit is
// refused at once, not after minutes of work.
#pragma once

#include "run/run.h"
#include "type/status.h"

Status fitsUpFront(const Run& run);
