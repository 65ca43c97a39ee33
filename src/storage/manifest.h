// The manifest of a base name: which run wrote each array file.
//
// Array files carry no header (their format stays raw elements), so a file
// left by another prime, by the other build or damaged on disk looks like
// any other of the right size.  The manifest, basename + ".manifest"
// beside the record files, holds one line per array file a run wrote:
//
//     <suffix> q <q> build <quad|ext> n <n> chunkhash <16 hex digits>
//
// and a later run that maps a stored file checks it against its line.  The
// hash is chunkedHash of the file's bytes, taken from the array in memory
// as it is written and from the mapping when it is read (one pass over
// memory the mapping has already read in, shared by the run's threads).
//
// Manifests written before the hash was split into chunks hold lines
//
//     <suffix> q <q> build <quad|ext> n <n> hash <16 hex digits>
//
// whose value is arrayHash, the one serial pass.  Such a line is still
// read, kept as it is when the manifest is rewritten, and its file checked
// with arrayHash, so that a run resumed from an older version's files uses
// them; the lines this program writes carry chunkhash.  A
// line with neither field cannot be read.
#pragma once

#include "type/status.h"

#include <cstdint>
#include <span>

// 64-bit multiply-xor hash of bytes (a multiple of 8; the array files of
// the system are multiples of 32 bytes), one serial pass over 8-byte
// words: the value of the manifest's "hash" lines.
uint64_t arrayHash(const void* data, uint64_t bytes);

// Bytes per chunk of chunkedHash: a fixed length (a multiple of 32), so
// that the chunks, and with them the value, depend on the bytes alone.
inline constexpr uint64_t hashChunkBytes = uint64_t{1} << 20;

// 64-bit hash of bytes (a multiple of 8) cut into chunks of hashChunkBytes
// (the last one shorter): arrayHash of each chunk, those combined in chunk
// order with the byte count.  The chunks are shared among the threads of
// the run, and the value is the same for every thread count: the value of
// the manifest's "chunkhash" lines.
uint64_t chunkedHash(const void* data, uint64_t bytes);

// Starts the manifest of this run: later calls record and check files
// under basename for the prime q with n elements per array.  Reads the
// manifest the base name has; a failure when it exists and cannot be read.  Until it is called (the unit tests of the array layer)
// nothing is recorded or checked.
Status manifestBegin(const char* basename, int64_t q, int64_t n);

// Ends the manifest of the run: nothing more is recorded or checked.
void manifestEnd();

// Records that this run wrote `bytes` bytes of data as basename + suffix
// (a name under another base name than the run's is not the run's), a
// chunkhash line, and rewrites the manifest (a temporary file, then a
// rename, so that a failure leaves the old manifest whole); a failure when
// the manifest cannot be written.
Status manifestRecord(const char* basename, const char* suffix, const void* data, uint64_t bytes);

// The same in two steps, for several files of one base name with one
// rewrite of the manifest for all of them (each rename of the manifest
// over its old self costs the file system a journal entry):
// manifestNote takes a file's line into the manifest in memory, and
// manifestWrite, which must follow, rewrites the file.
void manifestNote(const char* basename, const char* suffix, const void* data, uint64_t bytes);
Status manifestWrite(const char* basename);

// Records that this run is about to fill basename + suffix in place (a
// shared mapping of the file, see mkmmapfill): the line says that the file
// holds no bytes yet (the chunkhash of no bytes), so that one left half
// filled by a run that was stopped is refused as damaged, never used.
// manifestRecord follows once the file is whole.
Status manifestPending(const char* basename, const char* suffix);
// The same for several files, with one rewrite of the manifest.
Status manifestPending(const char* basename, std::span<const char* const> suffixes);

// Checks the mapped file basename + suffix against its line, by the hash
// the line names (chunkedHash or, for an older line, arrayHash): success when
// it matches, and (after a WARNING) when it has no line; a failure that
// says what is wrong when it belongs to another prime, build or length or
// its bytes differ from those written.
Status manifestVerify(const char* basename, const char* suffix, const void* data, uint64_t bytes);
