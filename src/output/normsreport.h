// The printed lines of one accuracy measure.
#pragma once

#include "results/norms.h"

#include <cstdio>

// The measure's lines under the name (split: the even and odd ones too).
void printMeasure(const char* name, FILE* stream, int split, Norms measure);
