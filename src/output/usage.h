// The programs' own texts about themselves: the usage line, --help and
// --describe.
#pragma once

#include <cstdio>

// The usage text, with the program's name as it was called.
void usage(const char* prog, std::FILE* stream = stderr);
// Asked for: the usage text and the other single arguments, on standard
// output.
void help(const char* prog);
// The list of steps, on standard output.
void describe();
