// Where the two programs differ in what they print: every text and number
// format of standard output, standard error, --version, --describe, the
// report, the csv file and the results file that is not the same in
// runsteps-quad and runsteps-ext, side by side.
//
// This table is the programs' compatibility contract.  Scripts, sweeps and
// readers of earlier outputs match these texts byte for byte (the odd
// spacing and the two blanks of the quad build's result lines included),
// so none of them changes unless the outputs are meant to change.  The
// record files keep their own formats (records/recordformats.h), and the
// array files and manifests carry the build's name (prof::buildName).
#pragma once

#include "precision/profile.h"
#include "type/type.h"

struct BuildTexts {
    // --version: "<program> <version> (<typeName>)"; the results file's
    // "program" and "real".
    const char* program;
    const char* typeName;
    const char* realName;
    // The first line of a run (none when empty) and the name that opens
    // the steps line "<driverName>: steps: ...".
    const char* banner;
    const char* driverName;
    // The bits the series of S is summed to whatever the command line asks
    // (0: as asked).
    int forcedPrecision;
    // --describe: the line of ALL (none when empty) and the words of MKS.
    const char* describeAll;
    const char* describeMKS;

    // Number families.
    RealFormat diag;       // a half's diagnostic values
    RealFormat norm;       // measured and closed-form norms
    RealFormat precision;  // inverse precisions (values near eps)
    RealFormat result;     // "oddresult = ...", "evenresult = ..."
    RealFormat rawSum;     // "(res = ...)"
    RealFormat report;     // the report's "[1]" ... "[27]" and field constants
    RealFormat cell;       // the csv file's cells

    // The opening of the raw sum in the result lines, "(res = ...)".
    const char* rawSumOpening;
    // What line [13] shows after q, and the whole label of line [14].
    const char* residueAfterQ;
    const char* residueInverseLabel;
    // The label of the closed-form 2-norm of AK.
    const char* n2AKoddLabel;
};

inline constexpr RealFormat quadFstr{"%+-#*.28Qf", 42, 128, false};
inline constexpr RealFormat quadResult{"%+-#*.30Qf", 46, 512, true};

inline constexpr BuildTexts quadTexts{
    "runsteps-quad",
    "binary128",
    "IEEE binary128",
    "*****  Quadruple precision version: precision forced to 128 bits",
    "runComputation",
    128,
    " All the following: ALL",
    "compute the S values [(even) decimated in frequencies].",
    quadFstr,
    quadFstr,
    {"%+-#*.28QE", 42, 128, false},
    quadResult,
    quadResult,
    {"%-#*.30Qf", 46, 512, true},
    {"%+-#*.30Qf", 46, 512, true},
    ",  (res = ",
    ",1.0Q) = ",
    "[14] Laurent series of zeta_{Q(zeta_q)} at 1: c_{-1} = Pi(q,1)^(-1.0Q) = ",
    "N2AKodd   = ",
};

inline constexpr BuildTexts extTexts{
    "runsteps-ext",
    "x87 extended",
    "x87 80-bit extended",
    "",
    "runComputation()",
    0,
    "",
    "compute the S value from 0 to q-1.",
    {"%LE", -1, longText, false},
    {"%32.30LE", -1, longText, false},
    {"%32.30LE", -1, longText, false},
    {"%32.30Lf", -1, longText, false},
    {"%24.28Lf", -1, longText, false},
    {"%32.30Lf", -1, longText, false},
    {"%32.30Lf", -1, longText, false},
    ", (res = ",
    ",1) = ",
    "[14] Laurent series of zeta_{Q(zeta_q)} at 1: c_{-1} = Pi(q,1)^(-1) = ",
    "N2AKodd  = ",
};

// This build's column.
inline constexpr const BuildTexts& texts = prof::select(quadTexts, extTexts);
