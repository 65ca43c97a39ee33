// The entry of the programs, for their main functions.
#pragma once

class Ranks;

// Runs the program on its command line and gives its exit status; ranks:
// the processes the run is spread over (run/ranks.h), or nullptr for a
// run of one process.
int runStepsEntry(int argc, char** argv, Ranks* ranks);
