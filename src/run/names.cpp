#include "run/names.h"

#include "fft/wisdom.h"
#include "precision/profile.h"
#include "storage/mmap.h"

#include <cstring>

#include <sys/stat.h>

namespace {

// The suffixes of every file a run may make under its base name.
const char* const madeSuffixes[] = {
    ARRAY_SUFFIX("-IN"),        ARRAY_SUFFIX("-OUT"),          ARRAY_SUFFIX("-LGodd"),
    ARRAY_SUFFIX("-fftLGodd"),  ARRAY_SUFFIX("-ak"),           ARRAY_SUFFIX("-fftAK"),
    ARRAY_SUFFIX("-S"),         ARRAY_SUFFIX("-fftS"),         ARRAY_SUFFIX("-LGeven"),
    ARRAY_SUFFIX("-fftLGeven"), ARRAY_SUFFIX("-fftLGodd_INV"), ARRAY_SUFFIX("-fftAK_INV"),
    ARRAY_SUFFIX("-fftS_INV"),  ARRAY_SUFFIX("-fftLGeven_INV"), "-oddresult", "-evenresult",
    "-oddresult.aux",           "-evenresult.aux",             ".lock", ".manifest", ".manifest.tmp",
    // The temporary names the record files, their companions and the
    // results file are written under before they are renamed.
    "-oddresult.tmp",           "-evenresult.tmp",             "-oddresult.aux.tmp", "-evenresult.aux.tmp",
    "-results.json",            "-results.json.XXXXXX",
    // A half computed on its own: its work arrays and its lock, and the
    // short lock of the manifest both halves rewrite.
    ARRAY_SUFFIX("-odd-IN"),    ARRAY_SUFFIX("-odd-OUT"),      ARRAY_SUFFIX("-even-IN"), ARRAY_SUFFIX("-even-OUT"),
    "-odd.lock",                "-even.lock",                  ".manifest.lock",
};

// A file the run may make is a symbolic link: refused, since the run would
// write through it into a file outside its folder (or replace the link).
Status noLink(const std::string& name)
{
    struct stat st {};
    if (lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return {};
    return failure("runComputation(): %s is a symbolic link; a run writes no file through a link. To work on "
                   "another disk, run in a folder there. Giving up\n",
                   name.c_str());
}

}  // namespace

Status namesUsable(const Run& run)
{
    for (const char* suffix : madeSuffixes) {
        const std::size_t length = std::strlen(run.basename) + std::strlen(suffix);
        if (length > maxFilenameLength)
            return failure("runComputation(): the file name %s%s would have %zu characters, more than %zu. Giving up\n",
                           run.basename, suffix, length, maxFilenameLength);
        if (Status s = noLink(std::string(run.basename) + suffix); !s) return s;
    }
    const std::string csv = "gammaKrResults-" + std::to_string(run.q) + ".csv";
    for (const std::string& name : {csv, std::string(forwardPlans.wisdomFile), std::string(inversePlans.wisdomFile)})
        if (Status s = noLink(name); !s) return s;
    return {};
}

std::string nameFile(const Run& run, const char* suffix)
{
    std::string name;
    (void)joinFilename(run.basename, suffix, &name);
    return name;
}
