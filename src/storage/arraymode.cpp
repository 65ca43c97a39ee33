/*
 * Converts between the text of RUNSTEPS_ARRAYS and ArrayMode, by exact, case-sensitive comparison.
 */
#include "storage/arraymode.h"

#include <cstdlib>
#include <cstring>

bool parseArrayMode(const char* text, ArrayMode* mode)
{
    if (!text || std::strcmp(text, "files") == 0) {
        *mode = ArrayMode::Files;
        return true;
    }
    if (std::strcmp(text, "memory") == 0) {
        *mode = ArrayMode::Memory;
        return true;
    }
    // *mode is left as it was; "Memory" with a capital ends here, for instance.
    return false;
}

Status readArrayMode(ArrayMode* mode)
{
    const char* text = std::getenv("RUNSTEPS_ARRAYS");
    if (parseArrayMode(text, mode)) return {};
    // text cannot be null here, since parseArrayMode() accepts null as files.
    return failure("RUNSTEPS_ARRAYS=\"%s\" is not a place for the arrays: give memory or files. Giving up\n", text);
}

const char* arrayModeName(ArrayMode mode) { return mode == ArrayMode::Memory ? "memory" : "files"; }
