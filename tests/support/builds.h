// The two programs under test, and what the end-to-end tests need to know
// of each.  The programs' paths come from the build (RUNSTEPS_QUAD_BIN,
// RUNSTEPS_EXT_BIN).
#pragma once

struct Build {
    const char* name;       // "quad", "ext"
    const char* program;
    const char* ext;        // its array files' extension
    const char* other;      // the other build's
    const char* precision;  // the precision argument of a run
    bool quad;
    double epsilon;  // unit roundoff: 2^-113 (binary128), 2^-64 (x87 extended)
};

inline const Build quadBuild{"quad", RUNSTEPS_QUAD_BIN, ".qd", ".ld", "128", true, 0x1p-113};
inline const Build extBuild{"ext", RUNSTEPS_EXT_BIN, ".ld", ".qd", "64", false, 0x1p-64};
inline const Build builds[] = {quadBuild, extBuild};
