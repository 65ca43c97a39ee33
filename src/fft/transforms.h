// Everything the steps of a run use of the transforms: work arrays,
// plans, the background planner, packed pairs, forward and inverse steps.
#pragma once

#include "fft/forwardsteps.h"
#include "fft/inversestep.h"
#include "fft/packedpair.h"
#include "fft/pendingplan.h"
#include "fft/plans.h"
#include "fft/workarrays.h"
