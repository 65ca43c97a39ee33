#include "version/version.h"

// Generated into the build directory at every build (cmake/version.cmake).
#include "runsteps_version.h"

const char* programVersion() { return RUNSTEPS_VERSION; }
