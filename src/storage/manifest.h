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
// them; the lines this program writes carry chunkhash.  A line with
// neither field cannot be read.
#pragma once

#include "type/status.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>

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

// The manifest of one run's base name: the lines read from its file, and
// those of the files the run writes.  The run owns it and hands it, with
// its configuration (storage/runconfig.h), to the functions that write and
// map array files; given none (tests of the array layer alone) they record
// and check nothing.  A run whose arrays live in memory writes no array
// file, and so no line.
class Manifest {
public:
    // The manifest of basename for the prime q with n elements per array,
    // read from basename + ".manifest" when that exists; a failure when it
    // exists and cannot be read (*opened is then empty).
    static Status open(const char* basename, int64_t q, int64_t n, std::optional<Manifest>* opened);

    // Records that this run wrote `bytes` bytes of data as basename + suffix
    // (a name under another base name than the manifest's is not the run's),
    // a chunkhash line, and rewrites the manifest (a temporary file, then a
    // rename, so that a failure leaves the old manifest whole); a failure
    // when the manifest cannot be written.
    Status record(const char* basename, const char* suffix, const void* data, uint64_t bytes);

    // The same in two steps, for several files of one base name with one
    // rewrite of the manifest for all of them (each rename of the manifest
    // over its old self costs the file system a journal entry): note takes
    // a file's line into the manifest in memory, and write, which must
    // follow, rewrites the file.
    void note(const char* basename, const char* suffix, const void* data, uint64_t bytes);
    Status write(const char* basename);

    // Records that this run is about to fill basename + suffix in place (a
    // shared mapping of the file, see createArrayFile): the line says that
    // the file holds no bytes yet (the chunkhash of no bytes), so that one
    // left half filled by a run that was stopped is refused as damaged,
    // never used.  record follows once the file is whole.
    Status pending(const char* basename, const char* suffix);
    // The same for several files, with one rewrite of the manifest.
    Status pending(const char* basename, std::span<const char* const> suffixes);

    // Checks the mapped file basename + suffix against its line, by the
    // hash the line names (chunkedHash or, for an older line, arrayHash):
    // success when it matches, and (after a WARNING) when it has no line; a
    // failure that says what is wrong when it belongs to another prime,
    // build or length or its bytes differ from those written.
    Status verify(const char* basename, const char* suffix, const void* data, uint64_t bytes) const;

private:
    // One file's line.
    struct Entry {
        int64_t q = 0;
        std::string build;
        int64_t n = 0;
        bool chunked = true;  // chunkhash (arrayHash for an older "hash" line)
        uint64_t hash = 0;
    };
    // The lines of the manifest file name into *entries (none when the
    // file does not exist); false with *line the number of the line that
    // cannot be read (0: the file cannot be opened or read).
    static bool readEntries(const std::string& name, std::map<std::string, Entry>* entries, int* line);

    Manifest() = default;
    bool mine(const char* basename) const { return basename_ == basename; }
    Status rewrite(const char* who);

    std::string basename_, name_;
    int64_t q_ = 0, n_ = 0;
    std::map<std::string, Entry> entries_;
    std::set<std::string> written_;  // the suffixes this run has noted
};
