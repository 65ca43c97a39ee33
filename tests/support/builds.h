// The two programs under test, and what the end-to-end tests need to know
// of each: where the builds' outputs differ, the texts and properties each
// is held to are here, in one table, and the tests read them from it.  The
// programs' paths come from the build (RUNSTEPS_QUAD_BIN,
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
    int bits;        // the precision a run works at, as its results file records it
    const char* realType;  // the `Real` that --version names
    const char* fftw;      // FFTW's variant, in the wisdom files' names
    // The first line of every run's standard output (none in the extended build).
    const char* banner;
    // The steps line's caller: "<driver>: steps: COMPUTE".
    const char* driver;
    // How the report writes the 1 of Pi(q,1) and of Pi(q,1)^(-1).
    const char* one;
    // The lines of --describe that differ.
    const char* describeAll;
    const char* describeMKS;
    // Decimals a record file keeps of each value.
    int recordDecimals;
    // Whether a value whose text would take 512 characters or more is left
    // out of the report (its line ends after the "= ").
    bool leavesOutLongTexts;
};

inline const Build quadBuild{"quad", RUNSTEPS_QUAD_BIN, ".qd", ".ld", "128", true, 0x1p-113, 128, "binary128", "fftwq",
                             "*****  Quadruple precision version: precision forced to 128 bits\n", "runComputation",
                             "1.0Q", " All the following: ALL\n",
                             "  MKS: compute the S values [(even) decimated in frequencies]. Output: basename-S.qd\n",
                             28, true};
inline const Build extBuild{"ext", RUNSTEPS_EXT_BIN, ".ld", ".qd", "64", false, 0x1p-64, 64, "x87 extended", "fftwl",
                            "", "runComputation()", "1", "",
                            "  MKS: compute the S value from 0 to q-1. Output: basename-S.ld\n", 6, false};
inline const Build builds[] = {quadBuild, extBuild};
