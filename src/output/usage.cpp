/*
 * Prints the command line's self-description as plain text; nothing here parses arguments or runs
 * a step. The short usage text goes to whichever stream the caller picks, and the longer help
 * reuses it on standard output before adding the single-argument forms. The step list is written
 * out by hand, with the wording that differs between the two builds taken from the texts table.
 */
#include "output/usage.h"

#include "output/texts.h"
#include "precision/profile.h"

void usage(const char* prog, std::FILE* stream)
{
    std::fprintf(stream, "USAGE: %s q g precision basename [step[,step[,step[...]]]]\n", prog);
    std::fprintf(stream, "     where: <q> is a prime number\n");
    std::fprintf(stream, "            <g> is the output of Prigen (primroot.res)\n");
    std::fprintf(stream, "            <precision> is the needed precision digits\n");
    std::fprintf(stream, "            <basename> is the radix name of the various output and temporary files \n");
    std::fprintf(stream, "            <step,step,....,step> list of steps to perform, Use \"%s --describe\" for explanations)\n", prog);
}

void help(const char* prog)
{
    // The stream is named because the default is standard error. The seven blanks opening the next
    // lines match the width of "USAGE: ", so the program names line up.
    usage(prog, stdout);
    std::printf("       %s --describe   the list of steps\n", prog);
    std::printf("       %s --help       this text\n", prog);
    std::printf("       %s --version    the version of the program\n", prog);
    std::printf("       %s --estimate q the memory, disk and time COMPUTE of q will take\n", prog);
    std::printf("Results: standard output, gammaKrResults-<q>.csv, <basename>-results.json\n");
}

void describe()
{
    // Takes three strings in order: step, input suffix, output suffix. A change here reaches
    // FFTLGODD, FFTAK and FFTLGEVEN, but not FFTS, which has its own wording below.
    const char* fft = "  %s: compute the fft. Input: basename%s, Output: basename%s\n";
    std::puts("List of steps that can be requested");
    // Empty in the extended build, where puts would still print a blank line.
    if (*texts.describeAll) std::puts(texts.describeAll);
    std::printf("%s: compute oddresult \n", "ODDRESULT");
    std::printf("  %s: compute the values of lngamma [(odd) decimated in frequencies] Output: basename%s\n",
                "MKLGODD", ARRAY_SUFFIX("-LGodd"));
    std::printf(fft, "FFTLGODD", ARRAY_SUFFIX("-LGodd"), ARRAY_SUFFIX("-fftLGodd"));
    std::printf("  %s: compute the values of akvalues [(odd) decimated in frequencies] Output: basename%s\n",
                "MKAK", ARRAY_SUFFIX("-ak"));
    std::printf(fft, "FFTAK", ARRAY_SUFFIX("-ak"), ARRAY_SUFFIX("-fftAK"));
    std::printf("%s: compute evenresult \n", "EVENRESULT");
    // The table's text ends in its own full stop, so the format adds none.
    std::printf("  %s: %s Output: basename%s\n", "MKS", texts.describeMKS, ARRAY_SUFFIX("-S"));
    std::printf("  %s: compute the fft of S. Input: basename%s, Output: basename%s\n", "FFTS",
                ARRAY_SUFFIX("-S"), ARRAY_SUFFIX("-fftS"));
    std::printf("  %s: compute the values of lngamma [(even) decimated in frequencies] Output: basename%s\n",
                "MKLGEVEN", ARRAY_SUFFIX("-LGeven"));
    std::printf(fft, "FFTLGEVEN", ARRAY_SUFFIX("-LGeven"), ARRAY_SUFFIX("-fftLGeven"));
    std::printf("%s: compute all steps \n", "ALL");
    std::printf("%s: perform all computation steps and stops (%s, %s)\n", "COMPUTE", "ODDRESULT", "EVENRESULT");
    // The four lines after this one each name a single inverse. NORMS lists INV as well as
    // COMPUTE, so the order is COMPUTE, INV, NORMS.
    std::printf("%s: compute the inverse of the FFTs (prerequisite: %s) \n", "INV", "COMPUTE");
    std::printf("%s: compute the inverse of the LGODD  FFT (prerequisite: %s) \n", "ILGODD", "COMPUTE");
    std::printf("%s: compute the inverse of the AK     FFT (prerequisite: %s) \n", "IAK", "COMPUTE");
    std::printf("%s: compute the inverse of the S      FFT (prerequisite: %s) \n", "IS", "COMPUTE");
    std::printf("%s: compute the inverse of the LGEVEN FFT (prerequisite: %s) \n", "ILGEVEN", "COMPUTE");
    std::printf("%s: compute all the norms (prerequisite: %s, %s)\n", "NORMS", "COMPUTE", "INV");
}
