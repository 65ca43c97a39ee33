#include "output/normsreport.h"

#include "output/texts.h"
#include "type/type.h"

#include <string>

namespace {

// The text of one measure in the norm lines of this build.
std::string normText(Real x) { return formatText(texts.norm, x); }

// The text of an inverse precision (a ratio near eps) in this build.
std::string precisionText(Real x) { return formatText(texts.precision, x); }

}  // namespace

void printMeasure(const char* name, FILE* stream, int split, Norms m)
{
    std::fprintf(stream, "Measures for %s\n", name);
    std::fprintf(stream, " NDIFF_2 = Norm2(%s - fft(fft(%s)) = %s\n", name, name, normText(m.NDIFF_2).c_str());
    std::fprintf(stream, " NBASE_2 = Norm2(%s) = %s\n", name, normText(m.NBASE_2).c_str());
    std::fprintf(stream, " Inverse precision for %s in Norm2: NDIFF_2 / NBASE_2 = %s\n", name,
                 precisionText(m.invprec2).c_str());
    std::fprintf(stream, " NDIFF_1 = Norm1(%s - fft(fft(%s)) = %s\n", name, name, normText(m.NDIFF_1).c_str());
    std::fprintf(stream, " NBASE_1 = Norm1(%s) = %s\n", name, normText(m.NBASE_1).c_str());
    std::fprintf(stream, " Inverse precision for %s in Norm1: NDIFF_1 / NBASE_1 = %s\n", name,
                 precisionText(m.invprec1).c_str());
    std::fprintf(stream, " NDIFF_0 = Norm00(%s - fft(fft(%s)) = %s\n", name, name, normText(m.NDIFF_0).c_str());
    std::fprintf(stream, " NBASE_0 = Norm00(%s) = %s\n", name, normText(m.NBASE_0).c_str());
    std::fprintf(stream, " Inverse precision for %s in Norm0: NDIFF_0 / NBASE_0 = %s\n", name,
                 precisionText(m.invprec0).c_str());
    if (split) {
        // The last two labels name the other parity in their parentheses;
        // the text stays as it is, since readers of the output match it.
        std::fprintf(stream, " NBASE_2_even = Norm2(%s_even)  = %s\n", name, normText(m.NBASE_2_even).c_str());
        std::fprintf(stream, " NBASE_2_odd  = Norm2(%s_odd)   = %s\n", name, normText(m.NBASE_2_odd).c_str());
        std::fprintf(stream, " NBASE_1_even = Norm1(%s_even)  = %s\n", name, normText(m.NBASE_1_even).c_str());
        std::fprintf(stream, " NBASE_1_odd  = Norm1(%s_odd)   = %s\n", name, normText(m.NBASE_1_odd).c_str());
        std::fprintf(stream, " NBASE_0_even = Norm00(%s_odd)  = %s\n", name, normText(m.NBASE_0_even).c_str());
        std::fprintf(stream, " NBASE_0_odd  = Norm00(%s_even) = %s\n", name, normText(m.NBASE_0_odd).c_str());
    }
    std::fputs("\n", stream);
}
