// The programs of one process.
#include "runSteps/entry.h"

int main(int argc, char** argv) { return runStepsEntry(argc, argv, nullptr); }
