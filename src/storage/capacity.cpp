/*
 * Memory figures come from /proc, getrlimit and the cgroup files as byte counts, and
 * availableMemory keeps their minimum. A source that is unreadable or sets no limit yields the
 * largest uint64_t, so it never displaces a real figure. Nothing is cached: every call reads the
 * state of that moment.
 */
#include "storage/capacity.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include <sys/resource.h>
#include <sys/statvfs.h>

namespace {

constexpr uint64_t unlimited = std::numeric_limits<uint64_t>::max();

// The value in kB of the line "key: value kB" of a /proc file, in bytes.
uint64_t procKilobytes(const char* file, const char* key)
{
    std::ifstream in(file);
    std::string line;
    const std::size_t length = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, length, key) == 0 && line.size() > length && line[length] == ':') {
            unsigned long long kb = 0;
            // The scan starts past the colon, skips blanks and stops before the unit:
            // "MemAvailable: 2048 kB" gives 2048 * 1024 = 2097152.
            if (std::sscanf(line.c_str() + length + 1, "%llu", &kb) == 1) return static_cast<uint64_t>(kb) * 1024;
        }
    return unlimited;
}

// A number in a cgroup file ("max" or none: unlimited).
uint64_t cgroupValue(const std::string& file)
{
    std::ifstream in(file);
    std::string word;
    if (!(in >> word) || word == "max") return unlimited;
    unsigned long long v = 0;
    if (std::sscanf(word.c_str(), "%llu", &v) != 1) return unlimited;
    return static_cast<uint64_t>(v);
}

// Room below memory.max in the process's cgroup (v2) and those above it.
uint64_t cgroupRoom()
{
    std::ifstream in("/proc/self/cgroup");
    std::string line, path;
    // Only the v2 line starts with "0::"; "0::/a/b" leaves "/a/b". Without one, path stays empty
    // and no limit is reported.
    while (std::getline(in, line))
        if (line.compare(0, 3, "0::") == 0) path = line.substr(3);
    if (path.empty()) return unlimited;
    uint64_t room = unlimited;
    // A parent's limit binds its children too, so "/a/b" is followed by "/a" and then "/", where
    // the loop ends.
    for (;;) {
        const std::string dir = "/sys/fs/cgroup" + (path == "/" ? std::string() : path);
        const uint64_t max = cgroupValue(dir + "/memory.max");
        if (max != unlimited) {
            const uint64_t current = cgroupValue(dir + "/memory.current");
            // Usage at or above the limit gives 0, since the unsigned difference would wrap;
            // unreadable usage counts as none.
            const uint64_t left = current == unlimited ? max : (current < max ? max - current : 0);
            if (left < room) room = left;
        }
        if (path == "/" || path.empty()) break;
        const std::size_t slash = path.rfind('/');
        path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
    }
    return room;
}

}  // namespace

uint64_t availableMemory(std::string* bound)
{
    uint64_t least = procKilobytes("/proc/meminfo", "MemAvailable");
    *bound = "MemAvailable";
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const uint64_t mapped = procKilobytes("/proc/self/status", "VmSize");
        const uint64_t cap = static_cast<uint64_t>(limit.rlim_cur);
        const uint64_t left = mapped == unlimited ? cap : (mapped < cap ? cap - mapped : 0);
        if (left < least) least = left, *bound = "RLIMIT_AS (ulimit -v)";
    }
    // The comparison is strict, so on a tie *bound keeps the earlier name.
    if (const uint64_t room = cgroupRoom(); room < least) least = room, *bound = "the memory cgroup's limit";
    return least;
}

bool freeDiskBytes(const std::string& folder, uint64_t* bytes)
{
    struct statvfs s{};
    // On failure *bytes is left untouched.
    if (statvfs(folder.c_str(), &s) != 0) return false;
    *bytes = static_cast<uint64_t>(s.f_bavail) * static_cast<uint64_t>(s.f_frsize);
    return true;
}

std::string gigabytes(uint64_t bytes)
{
    // Even the largest uint64_t fits: "18446744073.71 GB". 2000000 bytes give "0.002000 GB", where
    // two decimals would show 0.00.
    char text[32];
    // Two decimals, or as many as show a figure below 10 MB.
    std::snprintf(text, sizeof text, bytes >= 10000000 ? "%.2f GB" : "%.6f GB", static_cast<double>(bytes) / 1e9);
    return text;
}
