// The standard streams of a program: descriptors 0 to 2 held open from the
// start, and the text checks the command line's strings pass before they
// reach a file or the results file.
#pragma once

#include "type/status.h"

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed.  A
// program started with one of them closed (`>&-`) would otherwise give
// that number to the first file it opens (the lock, an array file), and
// the report or the messages would be written into it.
void holdStandardDescriptors();

// Flushes standard output and checks that everything printed on it
// arrived: a full disk, a closed pipe or /dev/full fail here.  The failure
// says "<who>: unable to write the standard output: <why>. Giving up".
Status finishStandardOutput(const char* who);

// Whether text is well-formed UTF-8 (no stray continuation byte, no
// overlong form, no surrogate, nothing past U+10FFFF).  The results file
// is JSON, whose strings are Unicode text: a byte such as 0xff has no
// place in it.
bool isUtf8(const char* text);
