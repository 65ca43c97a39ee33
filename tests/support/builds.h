// The two programs under test, and what the end-to-end tests need to know
// of each: where the builds' outputs differ, the texts and properties each
// is held to are here, in one table, and the tests read them from it.  The
// programs' paths come from the build (RUNSTEPS_QUAD_BIN,
// RUNSTEPS_EXT_BIN).
#pragma once

#include <string_view>

struct Build {
    const char* name;       // "quad", "ext"
    const char* program;
    const char* ext;        // its array files' extension
    const char* other;      // the other build's
    const char* otherName;  // the other build's name
    const char* precision;  // the precision argument of a run
    // The bits a run works at whatever precision it is given (0: as given,
    // from 1 to the coefficient table's limit).
    int forcedPrecision;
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
    // A quiet NaN as the leading bytes of an element's slot in an array
    // file (little-endian binary128; x87 extended with its explicit
    // integer bit, the spare bytes after it untouched).
    std::string_view quietNaN;
};

inline const Build quadBuild{"quad", RUNSTEPS_QUAD_BIN, ".qd", ".ld", "ext", "128", 128, 0x1p-113, 128, "binary128", "fftwq",
                             "*****  Quadruple precision version: precision forced to 128 bits\n", "runComputation",
                             "1.0Q", " All the following: ALL\n",
                             "  MKS: compute the S values [(even) decimated in frequencies]. Output: basename-S.qd\n",
                             28, true, std::string_view("\0\0\0\0\0\0\0\0\0\0\0\0\0\x80\xff\x7f", 16)};
inline const Build extBuild{"ext", RUNSTEPS_EXT_BIN, ".ld", ".qd", "quad", "64", 0, 0x1p-64, 64, "x87 extended", "fftwl",
                            "", "runComputation()", "1", "",
                            "  MKS: compute the S value from 0 to q-1. Output: basename-S.ld\n", 6, false,
                            std::string_view("\0\0\0\0\0\0\0\xc0\xff\x7f", 10)};
inline const Build builds[] = {quadBuild, extBuild};

// The build that is not b.
inline const Build& otherBuild(const Build& b)
{
    return std::string_view(builds[0].name) == b.otherName ? builds[0] : builds[1];
}
