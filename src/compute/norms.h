// Accuracy of the transforms: a sequence against its inverse-transformed
// copy in the 2-, 1- and infinity-norms.
#pragma once

#include "precision/profile.h"

#include <cstdint>
#include <cstdio>

// Carries one comparison's figures in Real, one row per norm, with suffix 0 for the infinity-norm.
// Functions that may change a record take a pointer, the printing ones a copy.
struct Norms {
    Real NDIFF_2, NBASE_2, NBASE_2_even, NBASE_2_odd;
    Real NDIFF_1, NBASE_1, NBASE_1_even, NBASE_1_odd;
    Real NDIFF_0, NBASE_0, NBASE_0_even, NBASE_0_odd;
    Real invprec2, invprec1, invprec0;
};

int computenormskahan(const char* basename, const char* suffixA, const char* suffixB, int64_t n,
                      Norms* measure, int split);
int printMeasure(const char* name, FILE* stream, int split, Norms measure);
void nullmeasure(Norms* measure);
int computenorms(const char* basename, const char* suffixA, const char* suffixB, int64_t n,
                 Norms* measure);
// All four records share one type, so the compiler accepts swapped arguments without a word.
int printNorms(Norms ak, Norms lgodd, Norms lgeven, Norms s);
