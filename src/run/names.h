// The names of the files a run makes under its base name.
#pragma once

#include "run/run.h"
#include "type/status.h"

#include <string>

// Every name the run may make, temporary names included, fits and is no
// symbolic link, before the first stage: a name found too long only when
// its stage comes would end a run of hours, and a link would make the run
// write into a file outside its folder.
Status namesUsable(const Run& run);

// The name basename + suffix of a run, whose names all fit (namesUsable).
std::string nameFile(const Run& run, const char* suffix);
