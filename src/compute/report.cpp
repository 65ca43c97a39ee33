// The final report: the Euler-Kronecker constant of every intermediate
// field, the per-prime file, the negative-constants file, the headline
// report and the a-priori norms.
//
// The subfield K_d of Q(zeta_q) of degree (q-1)/d belongs to the divisor d
// of q - 1; its characters are chi_k with d | k, and its Euler-Kronecker
// constant is gamma plus the sum of L'/L(1, chi) over those chi != chi_0.
// The records carry these sums per divisor and per half: Do[d] over the odd
// characters of K_d, De[d] over the even ones (those with lcm(2, d) | k, the
// characters of its maximal real subfield).  So
//     EK(K_d) = gamma + Do[d] + De[d],   EK+(d) = gamma + De[d];
// an even d gives a totally real field (Do[d] = 0), whose EK+ is its EK,
// and the last divisor, d = q - 1, is Q itself, whose constant is gamma.
#include "compute/report.h"

#include "compute/divisors.h"
#include "compute/json.h"
#include "compute/logconst.h"
#include "s/dword.h"
#include "s/s.h"
#include "type/type.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const char* const separator = "--------------";

// A headline value with its line end; text the quad build leaves out (512
// characters or more) is not printed, and neither is its line end.
void printReportValue(Real x)
{
    // The line end is printed either way: without it the next numbered
    // line would run on into this one.
    std::printf("%s", formatText(prof::reportFormat, x).c_str());
    std::putchar('\n');
}

// A number cell of one of the two files, followed by sep; a text the quad
// build leaves out is an empty cell, so the separator is still written and
// the later cells keep their columns.
bool writeCell(std::FILE* f, Real x, const char* sep)
{
    return std::fprintf(f, "%s%s", formatText(prof::cellFormat, x).c_str(), sep) >= 0;
}

// Closes a file written by the report; false (after a message) when
// anything written to it may not have reached it.  error: the errno of a
// write that failed before (ok false).
bool closeWritten(std::FILE* f, const char* name, bool ok, int error)
{
    if (ok && std::fflush(f) != 0) {
        ok = false;
        error = errno;
    }
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) std::fprintf(stderr, "printResults(): unable to write %s: %s\n", name, std::strerror(error));
    return ok;
}

std::FILE* openWrite(const char* name)
{
    std::FILE* f = std::fopen(name, "w");
    if (!f) std::fprintf(stderr, "printResults(): unable to open %s: %s\n", name, std::strerror(errno));
    return f;
}

// The line of "../negativeEK.txt" for a prime whose EK or EK+ is negative.
// The file is shared by every prime of a folder (and by the parallel runs
// of a sweep): the line is added under an exclusive lock on the file, in
// one write, and only when the file does not hold it already, so a second
// report of the same prime (a run of INV,NORMS after COMPUTE) adds no copy.
bool appendNegative(int64_t q, Real ek, Real ekPlus, Real diff)
{
    const char* name = "../negativeEK.txt";
    std::string line = "q = " + std::to_string(q) + ", ";
    for (auto [label, x, sep] : {std::tuple{"EK = ", ek, ", "}, std::tuple{"EK+ = ", ekPlus, ", "},
                                 std::tuple{"EK-EK+ = ", diff, ""}}) {
        line += std::string(label) + formatText(prof::cellFormat, x) + sep;
    }
    line += '\n';

    const int fd = open(name, O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd == -1) {
        std::fprintf(stderr, "printResults(): unable to open %s: %s\n", name, std::strerror(errno));
        return false;
    }
    bool ok = flock(fd, LOCK_EX) == 0;
    int error = ok ? 0 : errno;
    std::string held;
    char buffer[4096];
    ssize_t got = 0;
    while (ok && (got = pread(fd, buffer, sizeof buffer, static_cast<off_t>(held.size()))) > 0)
        held.append(buffer, static_cast<std::size_t>(got));
    if (ok && got < 0) {
        ok = false;
        error = errno;
    }
    const bool present = held.compare(0, line.size(), line) == 0 || held.find("\n" + line) != std::string::npos;
    // A line cut short by an earlier failure is closed first, so that this
    // one starts a line of its own.
    if (!held.empty() && held.back() != '\n') line.insert(line.begin(), '\n');
    if (ok && !present) {
        const ssize_t put = ::write(fd, line.data(), line.size());
        if (put != static_cast<ssize_t>(line.size())) {
            ok = false;
            error = put < 0 ? errno : ENOSPC;
        }
    }
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) std::fprintf(stderr, "printResults(): unable to write %s: %s\n", name, std::strerror(error));
    return ok;
}

// One numbered line of the headline report.  afterQ == nullptr: the label
// is the whole text before the value.
struct Headline {
    const char* label;
    const char* afterQ;
    Real value;
    bool needsExtras;  // uses log h1, log Pi (not kept by the record file)
};

// count R plus the values, in double words (R one too): from a record
// without divisor sums each constant is res, of the size of n R, plus a
// multiple of R that cancels it.
Real withR(int64_t count, std::initializer_list<Real> values)
{
    DWord sum = sharedRdw() * static_cast<Real>(count);
    for (Real v : values) sum = sum + DWord{v, 0};
    return sum.hi;
}

bool complete(const ResultRecord& r, uint64_t N) { return N > 0 && r.divisorSums.size() == N; }

}  // namespace

int printResults(int64_t q, int64_t n, uint64_t N, const int64_t* divisors, ResultRecord O,
                 ResultRecord V)
{
    bool filesOk = true;
    std::printf("*** RESULTS:\n\n");
    std::fflush(stdout);
    const long ql = static_cast<long>(q);

    // A record read back from its record file alone has no divisor sums,
    // log h1 or log Pi; EK and EK+ need only res, since the sums at the
    // first divisor, 1, are the records' res.
    const bool whole = complete(O, N) && complete(V, N);
    Real EK, EKplus;
    if (whole) {
        std::vector<Real> E(N), Eplus(N);
        const std::vector<Real>& Do = O.divisorSums;
        const std::vector<Real>& De = V.divisorSums;
        std::printf("%s\n%s\n", separator, "gamma_Kr constants for every intermediate field");
        // The per-prime file holds the rows of one report: they are written
        // to a temporary file of this process and renamed over it, so a
        // second report replaces the rows instead of adding copies, and a
        // failure part way leaves the earlier file whole.
        char name[50], temporary[80];
        std::snprintf(name, sizeof name, "%s%ld.csv", "gammaKrResults-", ql);
        std::snprintf(temporary, sizeof temporary, "%s.%ld.tmp", name, static_cast<long>(getpid()));
        std::FILE* csv = openWrite(temporary);
        bool csvOk = csv != nullptr;
        int csvError = 0;
        for (uint64_t i = 0; i < N; ++i) {
            const int64_t d = divisors[i];
            Eplus[i] = i + 1 < N ? Eulergamma + De[i] : Eulergamma;
            E[i] = d % 2 != 0 ? (Eulergamma + De[i]) + Do[i] : Eplus[i];

            std::printf("----\n");
            std::printf("gammaK_%lu(%ld) = ", static_cast<unsigned long>(d), ql);
            printReportValue(E[i]);
            std::printf("gammaKplus_%lu(%ld) = ", static_cast<unsigned long>(d), ql);
            printReportValue(Eplus[i]);
            results::noteField(q, d, E[i], Eplus[i]);

            if (csvOk) {
                csvOk = std::fprintf(csv, "%ld;%ld;", ql, static_cast<long>(d)) >= 0 &&
                        writeCell(csv, E[i], ";") && writeCell(csv, Eplus[i], ";") &&
                        writeCell(csv, E[i] - Eplus[i], "") && std::fputc('\n', csv) != EOF;
                if (!csvOk) csvError = errno;
            }
        }
        if (csv) {
            filesOk = closeWritten(csv, temporary, csvOk, csvError);
            if (filesOk && std::rename(temporary, name) != 0) {
                std::fprintf(stderr, "printResults(): unable to rename %s to %s: %s\n", temporary, name,
                             std::strerror(errno));
                filesOk = false;
            }
            if (!filesOk) std::remove(temporary);
        } else {
            filesOk = false;
        }
        EK = E[0];
        EKplus = Eplus[0];
    } else {
        const char* which = !complete(O, N) && !complete(V, N) ? "odd and even records"
                            : !complete(O, N)                  ? "odd record"
                                                               : "even record";
        std::printf("The %s came from the record file without divisor sums, log h1 and log Pi: "
                    "the per-field constants, lines [11] to [15] and the per-prime file are left out\n",
                    which);
        const int64_t d0 = 1;  // the whole field Q(zeta_q)
        // (q-1)/d0 - 1 characters contribute R each, (q-1)/(2 d0) - 1 of
        // them even.
        EK = withR((q - 1) / d0 - 1, {O.res, V.res, Eulergamma});
        EKplus = N > 1 ? withR((q - 1) / (2 * d0) - 1, {V.res, Eulergamma}) : Eulergamma;
    }

    std::printf("%s\n%s\n", separator, "Other quantities");
    // EK - EK+ is the odd half's sum of L'/L(1, chi) over every odd character.
    const Real diff = whole ? O.divisorSums[0] : withR(n, {O.res});
    const Real logP = O.logPi + V.logPi;
    const Real P1 = prof::rexp(-logP);
    const Real Cm1 = prof::rexp(logP);

    if (EK < 0 || EKplus < 0) filesOk = appendNegative(q, EK, EKplus, diff) && filesOk;

    const Headline lines[] = {
        {"[1] EK(", ") = ", EK, false},
        {"[2] EKplus(", ") = ", EKplus, false},
        {"[3] EK(", ")diff = ", diff, false},
        {"[4] min_even(", ") = ", V.min, false},
        {"[5] min_odd(", ") = ", O.min, false},
        {"[6] min_{chi neq chi_0}|L'/L(1,chi)|(", ") = ", prof::rfmin(V.min, O.min), false},
        {"[7] max_even(", ") = ", V.max, false},
        {"[8] max_odd(", ") = ", O.max, false},
        {"[9] max_{chi neq chi_0}|L'/L(1,chi)|(", ") = ", prof::rfmax(V.max, O.max), false},
        {"[10] Kummer_ratio(", ") = ", O.Kummer, false},
        {"[11] log(Kummer) = log r(", ") = ", O.logPi, true},
        {"[12] logh_1(", ") = ", O.logh1, true},
        {"[13] Pi(", prof::isQuad ? ",1.0Q) = " : ",1) = ", P1, true},
        {prof::isQuad ? "[14] Laurent series of zeta_{Q(zeta_q)} at 1: c_{-1} = Pi(q,1)^(-1.0Q) = "
                      : "[14] Laurent series of zeta_{Q(zeta_q)} at 1: c_{-1} = Pi(q,1)^(-1) = ",
         nullptr, Cm1, true},
        {"[15] c_{0} = c_{-1} * EK = ", nullptr, EK * Cm1, true},
        {"[16] minL_even(", ") = ", V.minL, false},
        {"[17] minL_odd(", ") = ", O.minL, false},
        {"[18] minL_{chi neq chi_0}|L(1,chi)|(", ") = ", prof::rfmin(V.minL, O.minL), false},
        {"[19] maxL_even(", ") = ", V.maxL, false},
        {"[20] maxL_odd(", ") = ", O.maxL, false},
        {"[21] maxL_{chi neq chi_0}|L(1,chi)|(", ") = ", prof::rfmax(V.maxL, O.maxL), false},
        {"[22] minLprime_even(", ") = ", V.minLprime, false},
        {"[23] minLprime_odd(", ") = ", O.minLprime, false},
        {"[24] minLprime_{chi neq chi_0}|Lprime(1,chi)|(", ") = ", prof::rfmin(V.minLprime, O.minLprime), false},
        {"[25] maxLprime_even(", ") = ", V.maxLprime, false},
        {"[26] maxLprime_odd(", ") = ", O.maxLprime, false},
        {"[27] maxLprime_{chi neq chi_0}|L'(1,chi)|(", ") = ", prof::rfmax(V.maxLprime, O.maxLprime), false},
    };
    // Lines come in groups of three, each group closed by a separator; a
    // group with no line left (13 to 15 without the extras) has none.
    std::printf("%s\n", separator);
    bool groupShown = false;
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        const Headline& h = lines[i];
        if (whole || !h.needsExtras) {
            std::printf("%s", h.label);
            if (h.afterQ) std::printf("%ld%s", ql, h.afterQ);
            printReportValue(h.value);
            results::noteLine(static_cast<int>(i + 1), h.label, h.afterQ, q, h.value);
            groupShown = true;
        }
        if (i % 3 == 2) {
            if (groupShown) std::printf("%s\n", separator);
            groupShown = false;
        }
    }
    results::noteExtremes(O, V);
    return filesOk ? 1 : 0;
}

void apriori(int64_t q, int p, FILE* stream)
{
    const Real qr = static_cast<Real>(q);
    const Real invq = 1 / qr;
    // S is negative and symmetric, S(x) = S(1 - x); its largest magnitude
    // over the residues is -S(1/q) = S(1 - 1/q) - 2 S(1/q).  It is taken at
    // 1/q alone: the argument 1 - 1/q, rounded to Real, is off by up to half
    // a unit of 1, which S, steep near 0 and 1, turns into an error of about
    // q log q units of 1 (1e-12 for q = 10^6 in the extended build).
    const Real s1 = s(p, 0, invq);

    const Real logq = prof::rlog(qr);
    const Real qm1 = qr - 1, qm2 = qr - 2;
    const Real piq = pi / qr;
    // The Real nearest to -zeta''(0) = log^2(2 pi)/2 + pi^2/24 - gamma^2/2 - gamma_1.
    const Real C = RL(2.0063564559085848512101000267299604381989949101609);

    // Norm1 of LGeven: -sum over half the residues of log sin(pi a/q)
    // = -(1/2) log(q / 2^(q-1)).
    const Real N1LGeven = (qm1 * logTwo() - logq) * RL(0.5);
    const Real N00LGeven = -prof::rlog(prof::rsin(piq));
    // log Gamma(1/q) - log Gamma(1 - 1/q), by the reflection formula.
    const Real N00LGodd = 2 * prof::rlgamma(invq) + prof::rlog(prof::rsin(piq) / pi);
    const Real N1Seven = qm1 * C - logq * logTwoPi() - RL(0.5) * logq * logq;
    const Real N00Seven = -s1;
    // The AK sequence has magnitudes |2a/q - 1| over half the residues.
    Real N1AKodd, N00AKodd, N2AKodd;
    if constexpr (prof::relaxed) {
        const Real sixth = RL(1.0) / RL(6.0);
        N1AKodd = RL(0.25) * invq * (qm1 * qm1);
        N00AKodd = qm2 * invq;
        N2AKodd = prof::rsqrt(qm2 * sixth * (qm1 / qr));
    } else {
        N1AKodd = RL(0.25) * qm1 * qm1 / qr;
        N00AKodd = qm2 / qr;
        N2AKodd = prof::rsqrt(qm2 * qm1 / (6 * qr));
    }

    std::fprintf(stream, "*** A priori (closed formulas) norms ***\n");
    const struct {
        const char* label;
        Real value;
    } norms[] = {
        {"N1LGeven  = ", N1LGeven},
        {"N00LGeven = ", N00LGeven},
        {"N00LGodd  = ", N00LGodd},
        {"N1Seven   = ", N1Seven},
        {"N00Seven  = ", N00Seven},
        {"N1AKodd   = ", N1AKodd},
        {"N00AKodd  = ", N00AKodd},
        {prof::isQuad ? "N2AKodd   = " : "N2AKodd  = ", N2AKodd},
    };
    for (const auto& v : norms) {
        std::fprintf(stream, "%s%s\n", v.label, formatText(prof::normFormat, v.value).c_str());
        results::noteApriori(v.label, v.value);
    }
}
