/*
 * Measures how far each selected sequence is from the one its inverse transform gave back, then
 * prints the norms and notes them in the run's results. Both stored arrays of a row must exist by
 * then, the _INV one from an inverse step. The first measurement that fails or is not finite ends
 * the phase.
 */
#include "run/normsphase.h"

#include "output/json.h"
#include "output/normsreport.h"
#include "results/norms.h"

#include <cstdio>

namespace {

struct NormOf {
    const char* header;
    const char* sequence;
    const char* inverse;
    // Handed on to computenormskahan: 1 for S and AK, 0 for LGodd and LGeven.
    int split;
    const char* label;
    const char* keyword;
};

const NormOf normsOrder[] = {
    {"\nNORM OF S ... \n", ARRAY_SUFFIX("-S"), ARRAY_SUFFIX("-fftS_INV"), 1, "S", "SNORM"},
    {"\nNORM OF AK ... \n", ARRAY_SUFFIX("-ak"), ARRAY_SUFFIX("-fftAK_INV"), 1, "AK", "AKNORM"},
    {"\nNORM OF LGODD ... \n", ARRAY_SUFFIX("-LGodd"), ARRAY_SUFFIX("-fftLGodd_INV"), 0, "LGodd", "LGODDNORM"},
    {"\nNORM OF LGEVEN ... \n", ARRAY_SUFFIX("-LGeven"), ARRAY_SUFFIX("-fftLGeven_INV"), 0, "LGeven", "LGEVENNORM"},
};

bool normRuns(const Run& run, const NormOf& norm)
{
    return run.has("ALL") || run.has("NORMS") || run.has(norm.keyword);
}

// An infinity or a NaN minus itself is NaN, which equals nothing, so both give false; 5 - 5 is 0
// and gives true.
bool finite(Real x) { return x - x == 0; }

}  // namespace

bool anyNormRuns(const Run& run)
{
    for (const NormOf& norm : normsOrder)
        if (normRuns(run, norm)) return true;
    return false;
}

Status normsPhase(Run& run)
{
    for (const NormOf& norm : normsOrder) {
        if (!normRuns(run, norm)) continue;
        std::fputs(norm.header, stdout);
        Norms measure{};
        if (Status s = computenormskahan(run, norm.sequence, norm.inverse, &measure, norm.split); !s)
            return joined(s, failure("runComputation(): the norms of %s cannot be measured. Giving up\n",
                                      norm.label));
        printMeasure(norm.label, stdout, 0, measure);
        run.results.noteNorms(norm.label, measure);
        // Checked after the printing and the noting, so the output still shows the values that
        // stopped the run.
        const Real all[] = {measure.NDIFF_2, measure.NBASE_2, measure.NDIFF_1, measure.NBASE_1,
                            measure.NDIFF_0, measure.NBASE_0, measure.invprec2, measure.invprec1,
                            measure.invprec0};
        for (Real x : all)
            if (!finite(x))
                return failure("runComputation(): a norm of %s is not a finite number. Giving up\n", norm.label);
    }
    return {};
}
