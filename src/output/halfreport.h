// The lines of a scanned half: its diagnostic block, result line and time.
#pragma once

#include "results/results.h"

// "Computing the sum and minmax over ... characters", the line that a
// half's scan starts with.
void announceResult(Parity parity);
// The diagnostic block of a scanned half, its result line and its time.
void printResult(const HalfResult& result);
