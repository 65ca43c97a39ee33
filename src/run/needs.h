// What a run of COMPUTE needs before it starts: the peak of its resident
// memory and the bytes of its array files, from q and the thread count
// alone, so that a run of hours can be judged (or refused) up front.
//
// Every array of a run holds n = (q - 1)/2 elements of `Complex`; COMPUTE
// writes ten of them (the four sequences, their four transforms and the
// work arrays "-IN" and "-OUT").  In files mode they are mapped from disk
// and only what a stage touches is resident; the figures here come from
// peak RSS measured under /usr/bin/time -v (README, "Estimating a run").
#pragma once

#include <cstdint>

namespace needs {

// Bytes of one array file of q: n elements of the build's Complex.
uint64_t arrayBytes(int64_t q);

// The array files COMPUTE leaves behind in files mode.  INV adds four
// more of the same size ("_INV").
uint64_t diskBytesFiles(int64_t q);

// Peak resident memory of COMPUTE in files mode with `threads` threads.
// A half holds at most about two arrays' pages resident at a time; where n
// has no split, FFTW's plan of the whole length adds its n twiddles (and,
// made beside the makers when the run has several threads, the makers'
// pages stay resident meanwhile); each further thread adds the pages it
// faults in ahead of its stretch.
uint64_t memoryBytesFiles(int64_t q, int threads);

// Peak memory of COMPUTE with its arrays in memory instead of files: every
// array the run writes resident at once, on top of the files mode's own
// working set.  An upper bound until the memory mode frees arrays it no
// longer needs.
uint64_t memoryBytesMemory(int64_t q, int threads);

}  // namespace needs
