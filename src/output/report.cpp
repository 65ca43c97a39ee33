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
//
// computeReport forms every number of the report first; standard output,
// the per-prime file, "../negativeEK.txt" and the results file are then
// written from that value, and the writers only format.
#include "output/report.h"

#include "output/texts.h"
#include "special/logconst.h"
#include "arith/dword.h"
#include "arith/fixeddivisor.h"
#include "special/s.h"
#include "type/type.h"

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const char* const separator = "--------------";

// A headline value with its line end; text the quad build leaves out (512
// characters or more) is not printed.
void printReportValue(Real x)
{
    // The line end is printed either way: without it the next numbered
    // line would run on into this one.
    std::printf("%s", formatText(texts.report, x).c_str());
    std::putchar('\n');
}

// A number cell of one of the two files, followed by sep; a text the quad
// build leaves out is an empty cell, so the separator is still written and
// the later cells keep their columns.
std::string formatCell(Real x, const char* sep)
{
    return formatText(texts.cell, x) + sep;
}

Status failWrite(const char* name, int error)
{
    return failure("printResults(): unable to write %s: %s\n", name, std::strerror(error));
}

// The per-prime file holds the rows of one report: they are written to a
// temporary file of this process and renamed over it, so a second report
// replaces the rows instead of adding copies, and a failure part way leaves
// the earlier file whole.
Status writeFieldFile(const ReportValues& v)
{
    const long ql = static_cast<long>(v.q);
    char name[50], temporary[80];
    std::snprintf(name, sizeof name, "%s%ld.csv", "gammaKrResults-", ql);
    std::snprintf(temporary, sizeof temporary, "%s.%ld.tmp", name, static_cast<long>(getpid()));
    std::FILE* csv = std::fopen(temporary, "w");
    if (!csv) return failure("printResults(): unable to open %s: %s\n", temporary, std::strerror(errno));
    bool ok = true;
    int error = 0;
    for (const FieldConstant& f : v.fields) {
        const std::string row = std::to_string(ql) + ";" + std::to_string(f.d) + ";" + formatCell(f.ek, ";") +
                                formatCell(f.ekPlus, ";") + formatCell(f.difference, "") + "\n";
        if (std::fputs(row.c_str(), csv) == EOF) {
            ok = false;
            error = errno;
            break;
        }
    }
    if (ok && std::fflush(csv) != 0) {
        ok = false;
        error = errno;
    }
    if (std::fclose(csv) != 0 && ok) {
        ok = false;
        error = errno;
    }
    Status status = ok ? Status() : failWrite(temporary, error);
    if (status && std::rename(temporary, name) != 0)
        status = failure("printResults(): unable to rename %s to %s: %s\n", temporary, name, std::strerror(errno));
    if (!status) std::remove(temporary);
    return status;
}

// The line of "../negativeEK.txt" for a prime whose EK or EK+ is negative.
// The file is shared by every prime of a folder (and by the parallel runs
// of a sweep): the line is added under an exclusive lock on the file, in
// one write, and only when the file does not hold it already, so a second
// report of the same prime (a run of INV,NORMS after COMPUTE) adds no copy.
Status appendNegative(const ReportValues& v)
{
    const char* name = "../negativeEK.txt";
    std::string line = "q = " + std::to_string(v.q) + ", " + "EK = " + formatCell(v.ek, ", ") + "EK+ = " +
                       formatCell(v.ekPlus, ", ") + "EK-EK+ = " + formatCell(v.difference, "") + "\n";

    const int fd = open(name, O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd == -1) return failure("printResults(): unable to open %s: %s\n", name, std::strerror(errno));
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
    return ok ? Status() : failWrite(name, error);
}

// count R plus the values, in double words (R one too): from a record
// without divisor sums each constant is res, of the size of n R, plus a
// multiple of R that cancels it.
Real addSharedR(int64_t count, std::initializer_list<Real> values)
{
    DWord sum = sharedRdw() * static_cast<Real>(count);
    for (Real v : values) sum = sum + DWord{v, 0};
    return sum.hi;
}

// The extreme of one quantity over both halves; a half without characters
// has none, and the other half's is the extreme over all.
Extreme pickExtreme(CharacterValue odd, CharacterValue even, bool least)
{
    if (even.none || odd.none) return {odd, even, even.none ? odd : even, odd.none};
    const Real v = least ? prof::rfmin(even.value, odd.value) : prof::rfmax(even.value, odd.value);
    const bool fromEven = v == even.value || (v != v && even.value != even.value);
    return {odd, even, {v, fromEven ? even.k : odd.k}, fromEven};
}

QuantityExtremes pickExtremes(const char* of, CharacterValue oddMin, CharacterValue evenMin, CharacterValue oddMax,
                              CharacterValue evenMax)
{
    return {of, pickExtreme(oddMin, evenMin, true), pickExtreme(oddMax, evenMax, false)};
}

bool isComplete(const ResultRecord& r, uint64_t N) { return N > 0 && r.divisorSums.size() == N; }

// The one, the other, both or none of the two records: for the report's
// lines that name records.
const char* whichRecords(bool odd, bool even)
{
    return odd && even ? "odd and even records" : odd ? "odd record" : even ? "even record" : nullptr;
}

// Standard output: the constants of every field, then the numbered lines
// in groups of three, each group closed by a separator; a group with no
// line left (13 to 15 without the extras) has none.
void printReport(const ReportValues& v)
{
    const long ql = static_cast<long>(v.q);
    std::printf("*** RESULTS:\n\n");
    if (v.unchecked) {
        const char* warning = "WARNING: the %s came from the record file alone, without its companion: its values "
                              "carry only the decimals that file keeps (six in runsteps-ext) and are not checked "
                              "against q, g or the precision\n";
        std::printf(warning, v.unchecked);
        std::fprintf(stderr, warning, v.unchecked);
    }
    std::fflush(stdout);
    if (v.whole) {
        std::printf("%s\n%s\n", separator, "gamma_Kr constants for every intermediate field");
        for (const FieldConstant& f : v.fields) {
            std::printf("----\n");
            std::printf("gammaK_%lu(%ld) = ", static_cast<unsigned long>(f.d), ql);
            printReportValue(f.ek);
            std::printf("gammaKplus_%lu(%ld) = ", static_cast<unsigned long>(f.d), ql);
            printReportValue(f.ekPlus);
        }
    } else {
        std::printf("The %s came from the record file without divisor sums, log h1 and log Pi: "
                    "the per-field constants, lines [11] to [15] and the per-prime file are left out\n",
                    v.lacking);
    }
    std::printf("%s\n%s\n", separator, "Other quantities");
    std::printf("%s\n", separator);
    bool groupShown = false;
    for (std::size_t i = 0; i < v.lines.size(); ++i) {
        const Headline& h = v.lines[i];
        if (v.whole || !h.needsExtras) {
            std::printf("%s", h.label);
            if (h.afterQ) std::printf("%ld%s", ql, h.afterQ);
            if (h.none)
                std::puts("none");
            else
                printReportValue(h.value);
            groupShown = true;
        }
        if (i % 3 == 2) {
            if (groupShown) std::printf("%s\n", separator);
            groupShown = false;
        }
    }
}

}  // namespace

ReportValues computeReport(int64_t q, int64_t n, uint64_t N, const int64_t* divisors, const ResultRecord& O,
                           const ResultRecord& V)
{
    ReportValues v;
    v.q = q;
    // A record read back from its record file alone has no divisor sums,
    // log h1 or log Pi; EK and EK+ need only res, since the sums at the
    // first divisor, 1, are the records' res.
    v.whole = isComplete(O, N) && isComplete(V, N);
    if (v.whole) {
        const std::vector<Real>& Do = O.divisorSums;
        const std::vector<Real>& De = V.divisorSums;
        const int64_t qm1 = q - 1;
        for (uint64_t i = 0; i < N; ++i) {
            const int64_t d = divisors[i];
            const Real ekPlus = i + 1 < N ? Eulergamma + De[i] : Eulergamma;
            const Real ek = d % 2 != 0 ? (Eulergamma + De[i]) + Do[i] : ekPlus;
            // gammaKplus_d is the constant of the maximal real subfield of
            // the field of d: of degree (q-1)/(2d) for odd d, the field
            // itself (degree (q-1)/d) for even d, which is already real.
            const int64_t plusDegree = d % 2 != 0 ? qm1 / (2 * d) : qm1 / d;
            v.fields.push_back({d, qm1 / d, plusDegree, ek, ekPlus, ek - ekPlus});
        }
        v.ek = v.fields[0].ek;
        v.ekPlus = v.fields[0].ekPlus;
        // EK - EK+ is the odd half's sum of L'/L(1, chi) over every odd
        // character.
        v.difference = O.divisorSums[0];
    } else {
        v.lacking = whichRecords(!isComplete(O, N), !isComplete(V, N));
        const int64_t d0 = 1;  // the whole field Q(zeta_q)
        // (q-1)/d0 - 1 characters contribute R each, (q-1)/(2 d0) - 1 of
        // them even.
        v.ek = addSharedR((q - 1) / d0 - 1, {O.res, V.res, Eulergamma});
        v.ekPlus = N > 1 ? addSharedR((q - 1) / (2 * d0) - 1, {V.res, Eulergamma}) : Eulergamma;
        v.difference = addSharedR(n, {O.res});
    }

    v.unchecked = whichRecords(O.fromRecordFile, V.fromRecordFile);
    const bool on = O.noCharacters, en = V.noCharacters;
    v.extremes = {pickExtremes("|L'/L(1,chi)|", {O.min, O.kmin, on}, {V.min, V.kmin, en}, {O.max, O.kmax, on},
                               {V.max, V.kmax, en}),
                  pickExtremes("|L(1,chi)|", {O.minL, O.kminL, on}, {V.minL, V.kminL, en}, {O.maxL, O.kmaxL, on},
                               {V.maxL, V.kmaxL, en}),
                  pickExtremes("|L'(1,chi)|", {O.minLprime, O.kminLprime, on}, {V.minLprime, V.kminLprime, en},
                               {O.maxLprime, O.kmaxLprime, on}, {V.maxLprime, V.kmaxLprime, en})};
    const QuantityExtremes &logDerivative = v.extremes[0], &value = v.extremes[1], &derivative = v.extremes[2];

    const Real logP = O.logPi + V.logPi;
    const Real P1 = prof::rexp(-logP);
    const Real Cm1 = prof::rexp(logP);
    v.lines = {{
        {"[1] EK(", ") = ", v.ek, false},
        {"[2] EKplus(", ") = ", v.ekPlus, false},
        {"[3] EK(", ")diff = ", v.difference, false},
        {"[4] min_even(", ") = ", V.min, false, en},
        {"[5] min_odd(", ") = ", O.min, false, on},
        {"[6] min_{chi neq chi_0}|L'/L(1,chi)|(", ") = ", logDerivative.min.all.value, false},
        {"[7] max_even(", ") = ", V.max, false, en},
        {"[8] max_odd(", ") = ", O.max, false, on},
        {"[9] max_{chi neq chi_0}|L'/L(1,chi)|(", ") = ", logDerivative.max.all.value, false},
        {"[10] Kummer_ratio(", ") = ", O.Kummer, false},
        {"[11] log(Kummer) = log r(", ") = ", O.logPi, true},
        {"[12] logh_1(", ") = ", O.logh1, true},
        {"[13] Pi(", texts.residueAfterQ, P1, true},
        {texts.residueInverseLabel, nullptr, Cm1, true},
        {"[15] c_{0} = c_{-1} * EK = ", nullptr, v.ek * Cm1, true},
        {"[16] minL_even(", ") = ", V.minL, false, en},
        {"[17] minL_odd(", ") = ", O.minL, false, on},
        {"[18] minL_{chi neq chi_0}|L(1,chi)|(", ") = ", value.min.all.value, false},
        {"[19] maxL_even(", ") = ", V.maxL, false, en},
        {"[20] maxL_odd(", ") = ", O.maxL, false, on},
        {"[21] maxL_{chi neq chi_0}|L(1,chi)|(", ") = ", value.max.all.value, false},
        {"[22] minLprime_even(", ") = ", V.minLprime, false, en},
        {"[23] minLprime_odd(", ") = ", O.minLprime, false, on},
        {"[24] minLprime_{chi neq chi_0}|Lprime(1,chi)|(", ") = ", derivative.min.all.value, false},
        {"[25] maxLprime_even(", ") = ", V.maxLprime, false, en},
        {"[26] maxLprime_odd(", ") = ", O.maxLprime, false, on},
        {"[27] maxLprime_{chi neq chi_0}|L'(1,chi)|(", ") = ", derivative.max.all.value, false},
    }};
    return v;
}

Status printResults(const ReportValues& v)
{
    printReport(v);
    const Status fields = v.whole ? writeFieldFile(v) : Status();
    // Strict comparisons: a NaN constant adds no line; nor does a constant
    // from a record that nothing ties to this prime (an older version's
    // file, or another prime's copied in).
    const bool negativeConstant = v.ek < 0 || v.ekPlus < 0;
    const Status negative = negativeConstant && !v.unchecked ? appendNegative(v) : Status();
    return joined(fields, negative);
}

AprioriNorms aprioriNorms(int64_t q, int p)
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
    const FixedDivisor byQ(qr);
    const Real N1AKodd = byQ.divide(RL(0.25) * qm1 * qm1);
    const Real N00AKodd = byQ.divide(qm2);
    // sqrt((q-2)(q-1)/(6q)): in the relaxed form of the quad build the
    // division by 6 is a multiplication by 1/6; the extended build divides
    // the exact product (q-2)(q-1) once.
    const Real N2AKodd = prof::relaxed ? prof::rsqrt((qr - 2) * (RL(1.0) / RL(6.0)) * ((qr - 1) / qr))
                                       : prof::rsqrt((qr - 2) * (qr - 1) / (6 * qr));

    return {{
        {"N1LGeven  = ", N1LGeven},
        {"N00LGeven = ", N00LGeven},
        {"N00LGodd  = ", N00LGodd},
        {"N1Seven   = ", N1Seven},
        {"N00Seven  = ", N00Seven},
        {"N1AKodd   = ", N1AKodd},
        {"N00AKodd  = ", N00AKodd},
        {texts.n2AKoddLabel, N2AKodd},
    }};
}

void printApriori(const AprioriNorms& norms, FILE* stream)
{
    std::fprintf(stream, "*** A priori (closed formulas) norms ***\n");
    for (const AprioriNorm& v : norms) std::fprintf(stream, "%s%s\n", v.label, formatText(texts.norm, v.value).c_str());
}
