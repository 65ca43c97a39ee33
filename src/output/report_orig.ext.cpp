// The short form of the final report (extended build only): the constants
// of the whole field and of its maximal real subfield straight from the two
// records' res, without the divisor list.  With R = gamma + log(2 pi) and
// q - 2 characters chi != chi_0 of which n - 1 are even,
//     EK  = O.res + V.res + gamma + (q - 2) R,
//     EK+ = V.res + (n - 1) log(2 pi) + n gamma,
//     EK - EK+ = O.res + n R.
#include "special/logconst.h"
#include "output/report.h"
#include "type/type.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

Status printResultsORIG(int64_t q, int64_t n, ResultRecord O, ResultRecord V)
{
    std::printf("*** RESULTS:\n\n");
    std::fflush(stdout);
    const Real R = sharedR();
    const Real EK = O.res + V.res + Eulergamma + static_cast<Real>(q - 2) * R;
    const Real EKplus = V.res + static_cast<Real>(n - 1) * logTwoPi() + static_cast<Real>(n) * Eulergamma;
    const Real diff = O.res + static_cast<Real>(n) * R;
    Status status;
    if (EK < 0 || EKplus < 0) {
        const char* name = "../negativeEK.txt";
        std::FILE* f = std::fopen(name, "a");
        if (!f) {
            status = failure("printResultsORIG(): unable to open %s: %s\n", name, std::strerror(errno));
        } else {
            bool ok = std::fprintf(f, "q = %ld, ", static_cast<long>(q)) >= 0 &&
                      std::fprintf(f, "EK = %32.30Lf, ", EK) >= 0 &&
                      std::fprintf(f, "EK+ = %32.30Lf, ", EKplus) >= 0 &&
                      std::fprintf(f, "EK-EK+ = %32.30Lf\n", diff) >= 0;
            int error = errno;
            if (std::fclose(f) != 0 && ok) {
                ok = false;
                error = errno;
            }
            if (!ok) status = failure("printResultsORIG(): unable to write %s: %s\n", name, std::strerror(error));
        }
    }
    const long ql = static_cast<long>(q);
    std::printf("EK(%ld) = %32.30Lf\n", ql, EK);
    std::printf("EK(%ld)^+ = %32.30Lf\n", ql, EKplus);
    std::printf("EK(%ld) - EK(%ld)^+ = %32.30Lf\n", ql, ql, diff);
    std::printf("--------------\n");
    std::printf("min_even(%ld) = %32.30Lf\n", ql, V.min);
    std::printf("min_odd(%ld) = %32.30Lf\n", ql, O.min);
    std::printf("min_{chi neq chi_0}|L'/L(1,chi)|(%ld) = %32.30Lf\n", ql, fminl(V.min, O.min));
    return status;
}
