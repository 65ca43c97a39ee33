#include "storage/manifest.h"

#include "storage/mmap.h"
#include "precision/profile.h"
#include "type/status.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The two hashes a line may carry: "chunkhash", the one every line this
// program writes has, and "hash", the serial one of older manifests.
const char* fieldName(bool chunked) { return chunked ? "chunkhash" : "hash"; }

uint64_t hashOf(bool chunked, const void* data, uint64_t bytes)
{
    return chunked ? chunkedHash(data, bytes) : arrayHash(data, bytes);
}

// The short lock of the manifest's rewrites, basename".manifest.lock":
// the two halves of a split run may run at once and both rewrite it.
// Held from the constructor to the destructor; fd is -1 when it could not
// be taken (error says why).
struct RewriteLock {
    int fd = -1;
    int error = 0;
    explicit RewriteLock(const std::string& name)
    {
        fd = open(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd != -1 && flock(fd, LOCK_EX) != 0) {
            error = errno;
            close(fd);
            fd = -1;
        } else if (fd == -1) {
            error = errno;
        }
    }
    ~RewriteLock()
    {
        if (fd != -1) close(fd);
    }
};

// One step of a lane: the word is mixed in by xor, spread upward by the odd
// multiplier and the high half folded back down, so that a change in any
// bit reaches every later bit (a bare multiply would let two flips of the
// top bit cancel).
inline uint64_t mix(uint64_t h, uint64_t w)
{
    h ^= w;
    h *= 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 32);
}

}  // namespace

bool Manifest::readEntries(const std::string& name, std::map<std::string, Entry>* entries, int* line)
{
    *line = 0;
    std::FILE* f = std::fopen(name.c_str(), "r");
    if (!f) return errno == ENOENT;
    char text[512];
    int number = 0;
    bool ok = true;
    while (ok && std::fgets(text, sizeof text, f)) {
        ++number;
        char suffix[300], build[16], field[16];
        Entry e;
        char tail = 0;
        ok = std::sscanf(text, "%299s q %" SCNd64 " build %15s n %" SCNd64 " %15s %16" SCNx64 "%c", suffix, &e.q,
                         build, &e.n, field, &e.hash, &tail) == 7 &&
             tail == '\n';
        if (ok && std::strcmp(field, fieldName(true)) == 0)
            e.chunked = true;
        else if (ok && std::strcmp(field, fieldName(false)) == 0)
            e.chunked = false;
        else
            ok = false;
        if (ok) {
            e.build = build;
            (*entries)[suffix] = e;
        }
    }
    if (ok && std::ferror(f)) ok = false;
    std::fclose(f);
    if (!ok) *line = number;
    return ok;
}

// Rewrites the manifest: a temporary file, then a rename, under the short
// lock.  The lines on disk of files this run did not write (the other
// half's, written meanwhile) are taken in first, so that neither half's
// rewrite drops the other's lines.
Status Manifest::rewrite(const char* who)
{
    std::string tmp, lockName;
    if (Status s = joinFilename(name_.c_str(), ".tmp", &tmp); !s) return s;
    if (Status s = joinFilename(name_.c_str(), ".lock", &lockName); !s) return s;
    const RewriteLock lock(lockName);
    if (lock.fd == -1) return failure("%s: can't lock %s: %s\n", who, lockName.c_str(), std::strerror(lock.error));
    std::map<std::string, Entry> onDisk;
    int line = 0;
    if (!readEntries(name_, &onDisk, &line))
        return failure("%s: %s changed under this run and cannot be read (line %d). Giving up\n", who,
                       name_.c_str(), line);
    for (const auto& [suffix, e] : onDisk)
        if (!written_.count(suffix)) entries_[suffix] = e;
    std::FILE* f = createNoLink(tmp.c_str());
    if (!f) return failure("%s: can't open %s: %s\n", who, tmp.c_str(), std::strerror(errno));
    errno = 0;
    bool ok = true;
    for (const auto& [suffix, e] : entries_)
        ok = ok && std::fprintf(f, "%s q %" PRId64 " build %s n %" PRId64 " %s %016" PRIx64 "\n", suffix.c_str(),
                                e.q, e.build.c_str(), e.n, fieldName(e.chunked), e.hash) >= 0;
    if (const int error = finishWrite(f, ok)) {
        const Status failed = failure("%s: can't write %s: %s\n", who, tmp.c_str(), std::strerror(error));
        std::remove(tmp.c_str());
        return failed;
    }
    if (std::rename(tmp.c_str(), name_.c_str()) != 0) {
        const Status failed = failure("%s: can't rename %s to %s: %s\n", who, tmp.c_str(), name_.c_str(),
                                      std::strerror(errno));
        std::remove(tmp.c_str());
        return failed;
    }
    return {};
}

uint64_t arrayHash(const void* data, uint64_t bytes)
{
    // Four independent lanes, so that the multiplications overlap; each
    // 32-byte element feeds one word to every lane.
    const auto* p = static_cast<const unsigned char*>(data);
    const uint64_t words = bytes / 8;
    uint64_t lane[4] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull,
                        0x082EFA98EC4E6C89ull};
    uint64_t i = 0;
    for (; i + 4 <= words; i += 4) {
        uint64_t w[4];
        std::memcpy(w, p + 8 * i, sizeof w);
        for (int k = 0; k < 4; ++k) lane[k] = mix(lane[k], w[k]);
    }
    for (; i < words; ++i) {
        uint64_t w;
        std::memcpy(&w, p + 8 * i, sizeof w);
        lane[0] = mix(lane[0], w);
    }
    uint64_t h = mix(bytes, lane[0]);
    for (int k = 1; k < 4; ++k) h = mix(h, lane[k]);
    return mix(h, 0);
}

uint64_t chunkedHash(const void* data, uint64_t bytes)
{
    // Each chunk is hashed on its own, so the threads share them out; the
    // chunk hashes are then folded in chunk order into a state that starts
    // from the byte count.  Every step of the fold, like every step of a
    // lane, is a bijection of the state, so a change confined to one word
    // of one chunk always changes the value.
    const auto* p = static_cast<const unsigned char*>(data);
    const auto chunks = static_cast<int64_t>((bytes + hashChunkBytes - 1) / hashChunkBytes);
    std::vector<uint64_t> part(static_cast<std::size_t>(chunks));
#pragma omp parallel for schedule(static) if (chunks > 1)
    for (int64_t c = 0; c < chunks; ++c) {
        const uint64_t begin = static_cast<uint64_t>(c) * hashChunkBytes;
        const uint64_t length = bytes - begin < hashChunkBytes ? bytes - begin : hashChunkBytes;
        part[static_cast<std::size_t>(c)] = arrayHash(p + begin, length);
    }
    uint64_t h = mix(0x452821E638D01377ull, bytes);
    for (const uint64_t x : part) h = mix(h, x);
    return mix(h, 0);
}

Status Manifest::open(const char* basename, int64_t q, int64_t n, std::optional<Manifest>* opened)
{
    const char* who = "manifestBegin()";
    opened->reset();
    Manifest m;
    m.basename_ = basename;
    if (Status s = joinFilename(basename, ".manifest", &m.name_); !s) return s;
    m.q_ = q;
    m.n_ = n;
    int line = 0;
    if (!readEntries(m.name_, &m.entries_, &line)) {
        if (line == 0)
            return failure("%s: can't open %s: %s. Giving up\n", who, m.name_.c_str(), std::strerror(errno));
        return failure("%s: line %d of %s cannot be read; remove the file to use the array files "
                       "without their check. Giving up\n", who, line, m.name_.c_str());
    }
    *opened = std::move(m);
    return {};
}

void Manifest::note(const char* basename, const char* suffix, const void* data, uint64_t bytes)
{
    if (!mine(basename)) return;
    entries_[suffix] = Entry{q_, prof::buildName, n_, true, chunkedHash(data, bytes)};
    written_.insert(suffix);
}

Status Manifest::write(const char* basename)
{
    if (!mine(basename)) return {};
    return rewrite("manifestRecord()");
}

Status Manifest::record(const char* basename, const char* suffix, const void* data, uint64_t bytes)
{
    note(basename, suffix, data, bytes);
    return write(basename);
}

Status Manifest::pending(const char* basename, std::span<const char* const> suffixes)
{
    // The hash of no bytes: chunkedHash starts from the byte count, so an
    // array of n elements matches it only by a chance of 2^-64.  (A pending
    // line an older version left carries arrayHash of no bytes, which also
    // mixes the count in: its half-filled file is refused all the same.)
    for (const char* suffix : suffixes) note(basename, suffix, nullptr, 0);
    return write(basename);
}

Status Manifest::pending(const char* basename, const char* suffix)
{
    const char* const file[] = {suffix};
    return pending(basename, file);
}

Status Manifest::verify(const char* basename, const char* suffix, const void* data, uint64_t bytes) const
{
    const char* who = "manifestVerify()";
    if (!mine(basename)) return {};
    std::string file;
    if (Status s = joinFilename(basename, suffix, &file); !s) return s;
    const auto it = entries_.find(suffix);
    if (it == entries_.end()) {
        std::fprintf(stderr, "%s: WARNING: %s has no line in %s: it is used unchecked\n", who, file.c_str(),
                     name_.c_str());
        return {};
    }
    const Entry& e = it->second;
    std::string why;
    if (e.build != prof::buildName)
        why = "was written by runsteps-" + e.build;
    else if (e.q != q_)
        why = "belongs to q = " + std::to_string(e.q) + ", not to q = " + std::to_string(q_);
    else if (e.n != n_)
        why = "holds " + std::to_string(e.n) + " elements, not n = " + std::to_string(n_);
    else if (hashOf(e.chunked, data, bytes) != e.hash)
        why = "does not hold the bytes that were written to it (its hash differs from " + name_ + ")";
    if (why.empty()) return {};
    return failure("%s: %s %s. Giving up\n", who, file.c_str(), why.c_str());
}
