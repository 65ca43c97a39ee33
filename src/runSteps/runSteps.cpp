// The entry of both programs: argument count, usage text, step list, and
// the processor time of the whole run.
#include "compute/driver.h"
#include "type/type.h"
#include "version/version.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

static void usage(const char* prog, std::FILE* stream = stderr)
{
    std::fprintf(stream, "USAGE: %s q g precision basename [step[,step[,step[...]]]]\n", prog);
    std::fprintf(stream, "     where: <q> is a prime number\n");
    std::fprintf(stream, "            <g> is the output of Prigen (primroot.res)\n");
    std::fprintf(stream, "            <precision> is the needed precision digits\n");
    std::fprintf(stream, "            <basename> is the radix name of the various output and temporary files \n");
    std::fprintf(stream, "            <step,step,....,step> list of steps to perform, Use \"%s --describe\" for explanations)\n", prog);
}

// Asked for: the usage text and the other single arguments, on standard
// output.
static void help(const char* prog)
{
    usage(prog, stdout);
    std::printf("       %s --describe   the list of steps\n", prog);
    std::printf("       %s --help       this text\n", prog);
    std::printf("       %s --version    the version of the program\n", prog);
    std::printf("Results: standard output, gammaKrResults-<q>.csv, <basename>-results.json\n");
}

static void describe()
{
    const char* fft = "  %s: compute the fft. Input: basename%s, Output: basename%s\n";
    std::puts("List of steps that can be requested");
    if constexpr (prof::isQuad) std::puts(" All the following: ALL");
    std::printf("%s: compute oddresult \n", "ODDRESULT");
    std::printf("  %s: compute the values of lngamma [(odd) decimated in frequencies] Output: basename%s\n",
                "MKLGODD", ARRAY_SUFFIX("-LGodd"));
    std::printf(fft, "FFTLGODD", ARRAY_SUFFIX("-LGodd"), ARRAY_SUFFIX("-fftLGodd"));
    std::printf("  %s: compute the values of akvalues [(odd) decimated in frequencies] Output: basename%s\n",
                "MKAK", ARRAY_SUFFIX("-ak"));
    std::printf(fft, "FFTAK", ARRAY_SUFFIX("-ak"), ARRAY_SUFFIX("-fftAK"));
    std::printf("%s: compute evenresult \n", "EVENRESULT");
    if constexpr (prof::isQuad)
        std::printf("  %s: compute the S values [(even) decimated in frequencies]. Output: basename%s\n",
                    "MKS", ARRAY_SUFFIX("-S"));
    else
        std::printf("  %s: compute the S value from 0 to q-1. Output: basename%s\n", "MKS",
                    ARRAY_SUFFIX("-S"));
    std::printf("  %s: compute the fft of S. Input: basename%s, Output: basename%s\n", "FFTS",
                ARRAY_SUFFIX("-S"), ARRAY_SUFFIX("-fftS"));
    std::printf("  %s: compute the values of lngamma [(even) decimated in frequencies] Output: basename%s\n",
                "MKLGEVEN", ARRAY_SUFFIX("-LGeven"));
    std::printf(fft, "FFTLGEVEN", ARRAY_SUFFIX("-LGeven"), ARRAY_SUFFIX("-fftLGeven"));
    std::printf("%s: compute all steps \n", "ALL");
    std::printf("%s: perform all computation steps and stops (%s, %s)\n", "COMPUTE", "ODDRESULT", "EVENRESULT");
    std::printf("%s: compute the inverse of the FFTs (prerequisite: %s) \n", "INV", "COMPUTE");
    std::printf("%s: compute the inverse of the LGODD  FFT (prerequisite: %s) \n", "ILGODD", "COMPUTE");
    std::printf("%s: compute the inverse of the AK     FFT (prerequisite: %s) \n", "IAK", "COMPUTE");
    std::printf("%s: compute the inverse of the S      FFT (prerequisite: %s) \n", "IS", "COMPUTE");
    std::printf("%s: compute the inverse of the LGEVEN FFT (prerequisite: %s) \n", "ILGEVEN", "COMPUTE");
    std::printf("%s: compute all the norms (prerequisite: %s, %s)\n", "NORMS", "COMPUTE", "INV");
}

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        help(argv[0]);
        std::exit(0);
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s %s (%s)\n", prof::name, programVersion(), prof::isQuad ? "binary128" : "x87 extended");
        std::exit(0);
    }
    if (argc == 2 && std::strncmp(argv[1], "--describe", 10) == 0) {
        describe();
        std::exit(0);
    }
    if (argc != 6) {
        usage(argv[0]);
        std::exit(1);
    }
    const clock_t start = std::clock();
    const int64_t q = std::strtol(argv[1], nullptr, 10);
    const int64_t g = std::strtol(argv[2], nullptr, 10);
    const long precisionArg = std::strtol(argv[3], nullptr, 10);
    if constexpr (prof::isQuad) std::puts(prof::banner);
    std::printf("main steps: %s\n", argv[5]);
    // runsteps-quad always works at 128 bits; runsteps-ext hands on the
    // argument narrowed to 32 bits.
    const int precision = prof::isQuad ? 128 : static_cast<int>(precisionArg);
    const int status = runComputation(q, g, precision, argv[4], argv[5]);
    const clock_t end = std::clock();
    print_time("TOTAL TIME", static_cast<double>(start), static_cast<double>(end));
    std::exit(status);
}
