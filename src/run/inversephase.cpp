/*
 * Turns saved forward transforms back and gives each result its own _INV suffix. One table ties a
 * stored transform to its result and step keyword, and one selection test over it decides both
 * what callers are told and what runs. The selected rows share one set of work arrays, and the
 * first failure ends the phase.
 */
#include "run/inversephase.h"

#include "fft/transforms.h"
#include "run/workarrays.h"

#include <cstdio>

namespace {

struct Inverse {
    const char* header;
    const char* source;
    const char* result;
    const char* keyword;
};

const Inverse inverses[] = {
    {"INVERSE LGodd\n", ARRAY_SUFFIX("-fftLGodd"), ARRAY_SUFFIX("-fftLGodd_INV"), "ILGODD"},
    {"INVERSE AK\n", ARRAY_SUFFIX("-fftAK"), ARRAY_SUFFIX("-fftAK_INV"), "IAK"},
    {"INVERSE S\n", ARRAY_SUFFIX("-fftS"), ARRAY_SUFFIX("-fftS_INV"), "IS"},
    {"INVERSE LGeven\n", ARRAY_SUFFIX("-fftLGeven"), ARRAY_SUFFIX("-fftLGeven_INV"), "ILGEVEN"},
};

// ALL and INV select every row; a row's own keyword, such as IAK, selects that row alone.
bool inverseRuns(const Run& run, const Inverse& inv)
{
    return run.has("ALL") || run.has("INV") || run.has(inv.keyword);
}

}  // namespace

bool anyInverseRuns(const Run& run)
{
    for (const Inverse& inv : inverses)
        if (inverseRuns(run, inv)) return true;
    return false;
}

std::vector<const char*> inverseResults(const Run& run)
{
    std::vector<const char*> made;
    for (const Inverse& inv : inverses)
        if (inverseRuns(run, inv)) made.push_back(inv.result);
    return made;
}

Status inversePhase(const Run& run)
{
    if (!anyInverseRuns(run)) return {};
    WorkArrays work;
    if (Status s = makeWorkArrays(run, work); !s) return s;
    // Made on the buffers of work before the first row, since each fft_INV below relies on this
    // one plan.
    if (Status s = mkinverseplan(work.in.data(), work.out.data(), run.n, &work.plan); !s) return s;
    for (const Inverse& inv : inverses) {
        if (!inverseRuns(run, inv)) continue;
        std::fputs(inv.header, stdout);
        if (Status s = fft_INV(run, work, inv.source, inv.result); !s) return s;
    }
    return work.releaseAll();
}
