// The version of the programs, fixed when they are built.
#pragma once

// The release number and, when built from a git checkout, the commit
// (for example "1.0.0 (09979d8f3c2a-dirty)").
const char* programVersion();
