#include "run/names.h"

#include "precision/profile.h"
#include "storage/mmap.h"

#include <cstring>

namespace {

// The suffixes of every file a run may make under its base name.
const char* const madeSuffixes[] = {
    ARRAY_SUFFIX("-IN"),        ARRAY_SUFFIX("-OUT"),          ARRAY_SUFFIX("-LGodd"),
    ARRAY_SUFFIX("-fftLGodd"),  ARRAY_SUFFIX("-ak"),           ARRAY_SUFFIX("-fftAK"),
    ARRAY_SUFFIX("-S"),         ARRAY_SUFFIX("-fftS"),         ARRAY_SUFFIX("-LGeven"),
    ARRAY_SUFFIX("-fftLGeven"), ARRAY_SUFFIX("-fftLGodd_INV"), ARRAY_SUFFIX("-fftAK_INV"),
    ARRAY_SUFFIX("-fftS_INV"),  ARRAY_SUFFIX("-fftLGeven_INV"), "-oddresult", "-evenresult",
    "-oddresult.aux",           "-evenresult.aux",             ".lock", ".manifest", ".manifest.tmp",
};

}  // namespace

Status namesFit(const Run& run)
{
    for (const char* suffix : madeSuffixes) {
        const std::size_t length = std::strlen(run.basename) + std::strlen(suffix);
        if (length > maxFilenameLength)
            return failure("runComputation(): the file name %s%s would have %zu characters, more than %zu. Giving up\n",
                           run.basename, suffix, length, maxFilenameLength);
    }
    return {};
}

std::string nameFile(const Run& run, const char* suffix)
{
    std::string name;
    (void)joinFilename(run.basename, suffix, &name);
    return name;
}
