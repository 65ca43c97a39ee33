// What the machine can give a run: memory and the disk of a folder, for
// the check that refuses a run up front rather than after minutes.
#pragma once

#include <cstdint>
#include <string>

// The least of what may still be had: MemAvailable (/proc/meminfo), the
// address space that RLIMIT_AS leaves beside what the process has mapped
// already, and the room below the limit of the process's memory cgroup
// (cgroup v2 memory.max less memory.current).  *bound names the one that
// gives the least; an unknown figure counts as no limit.
uint64_t availableMemory(std::string* bound);

// The bytes a process without privileges may still write in folder
// (statvfs: f_bavail blocks of f_frsize); false when it cannot be told.
bool freeDiskBytes(const std::string& folder, uint64_t* bytes);

// bytes in GB (10^9 bytes), with two decimals (six below 10 MB).
std::string gigabytes(uint64_t bytes);
