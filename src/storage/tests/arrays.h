// Small helpers for the array-file tests: raw element files and a look at
// how the kernel sees a mapping.
#pragma once

#include "precision/profile.h"

#include "support/scratch.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace arrays {

struct Value {
    Real re, im;
};

// The bytes of an array file holding the given elements (the extended
// build's padding bytes zero).
inline std::string elementBytes(const std::vector<Value>& values)
{
    std::vector<Complex> v(values.size());
    std::memset(v.data(), 0, v.size() * sizeof(Complex));
    for (std::size_t i = 0; i < values.size(); ++i) {
        v[i][0] = values[i].re;
        v[i][1] = values[i].im;
    }
    return std::string(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(Complex));
}

inline std::string bytesOf(const void* data, std::size_t size)
{
    return std::string(static_cast<const char*>(data), size);
}

// Recognisable bytes: byte i of the file holds i * 7 + seed (mod 256).
inline std::string pattern(std::size_t size, unsigned seed)
{
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>(i * 7 + seed);
    return s;
}

// The permissions field of /proc/self/maps ("r--p", "rw-s", ...) of the
// mapping that holds address, or "" when no mapping does.
inline std::string mappingPerms(const void* address)
{
    const auto a = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        unsigned long lo = 0, hi = 0;
        char perms[8] = {};
        if (std::sscanf(line.c_str(), "%lx-%lx %7s", &lo, &hi, perms) == 3 && a >= lo && a < hi)
            return perms;
    }
    return "";
}

// How many mappings of the process show a path ending in name.
inline int mappingsOf(const std::string& name)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    int count = 0;
    while (std::getline(maps, line))
        if (line.size() >= name.size() &&
            line.compare(line.size() - name.size(), name.size(), name) == 0)
            ++count;
    return count;
}

// A death-test pattern that matches text literally.
inline std::string literally(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (std::strchr("\\^$.|?*+()[]{}", c)) out += '\\';
        out += c;
    }
    return out;
}

// A death-test pattern that matches the whole of text literally.
inline std::string exactly(const std::string& text)
{
    std::string out(1, '^');
    out += literally(text);
    out += '$';
    return out;
}

}  // namespace arrays
