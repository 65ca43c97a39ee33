// The names of the files a run makes under its base name.
#pragma once

#include "run/run.h"
#include "type/status.h"

#include <string>

// Every name the run may make fits, before the first stage: a name found
// too long only when its stage comes would end a run of hours.
Status namesFit(const Run& run);

// The name basename + suffix of a run, whose names all fit (namesFit).
std::string nameFile(const Run& run, const char* suffix);
