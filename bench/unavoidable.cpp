// The floor under a run of length n = (q - 1)/2: what no implementation of
// the run's stages can avoid, timed the way the programs time their stages
// (processor time from std::clock), so that the benchmark can set every
// stage beside its own floor.
//
//   unavoidable-<build> q g bits dir [repeats]
//   unavoidable-<build> q g bits dir repeats threads T1,T2,...
//
// The second form measures only the transform's wall time, for each thread
// count of the list (0: every core), as the programs run it under
// RUNSTEPS_THREADS:
//
//   fftwall-T  wall time of one execution of the plan made for T threads
//
// Each measurement is printed as one line "= key seconds what", the least
// of `repeats` trials (default 1).  The keys:
//
//   fft        one execution of an FFTW_ESTIMATE guru64 plan of length n,
//              out of place, over two page-aligned arrays that are already
//              resident: the transform itself, with no page faults in it.
//   fftplan    making that plan (no wisdom in this process).
//   fftmalloc  the same execution over two fftw-malloc'ed resident arrays.
//              glibc serves such large blocks 16 bytes past a page boundary,
//              so half of the 32-byte elements straddle two cache lines,
//              while the run's mapped arrays start on a page; measured apart
//              so that a cost of either placement shows.
//   fftmap1    the same execution over two fresh file-backed shared
//              mappings (the run's work arrays), the input filled first: the
//              output pages fault in during the transform, as they do in the
//              first forward step of a run.
//   fftmap     a second execution over the same mappings, now resident: the
//              later forward steps.
//   walk       the residue walk of a sequence maker: n steps of
//              e = g e mod q and x = e / q (e times 1/q in the quad build).
//   lgamma, logsin, sincos, s, log, sqrt
//              n calls of log Gamma(x), log(sin(pi x)), the sine-cosine pair
//              of the accumulated twiddle angle, s(bits, 0, x), log x and
//              sqrt x, over the run's own points x_m = (g^m mod q)/q, taken
//              from an array (the walk is timed apart).  The pair is one
//              call that shares the argument reduction (sincosq, sincosl).
//   sincos2    the pair from two separate calls, sine and cosine.
//   oddscan, evenscan
//              the run's own odd and even result scans (oddResult,
//              evenResult: the quantities, their extremes, the logarithm
//              of the product of |L(1,chi)| and the per-divisor sums) over
//              two resident arrays, with the divisor list of q - 1.
//   normscan   the comparison of two arrays that a norm makes (two square
//              roots and four sums per element, compensated in the ext
//              build, two maxima) over two resident arrays.
//   normsplit  the same with the norms of the even and the odd positions
//              kept apart as well (two sums and a maximum more).
//   scale      n Complex scaled by 1/n from one resident array into another
//              (multiplication by the reciprocal in the quad build, division
//              in the ext build).
//   writenew   fopen, one fwrite of n * 32 bytes, fclose, to a new file,
//              while no file has been deleted: the kernel supplies pages
//              it has not used for the page cache before.
//   write      the same after deleting that file: the kernel recycles its
//              pages.  On a virtual machine whose memory is backed lazily
//              the two differ tenfold; write is the floor.
//   mapread    mmap of that file (n * 32 bytes, PROT_READ, MAP_PRIVATE |
//              MAP_POPULATE) from the page cache, munmap.
//
// The arrays of the plain measurements are page-aligned and touched
// before timing: a stage of the run that costs more than these pays either
// for its file-backed mappings or for its own code, and fftmap1 / fftmap
// tell the two apart for the transforms.
#include "output/texts.h"
#include "results/results.h"
#include "parallel/threads.h"
#include "arith/arith.h"
#include "arith/fixeddivisor.h"
#include "precision/profile.h"
#include "special/s.h"
#include "type/type.h"

#include <omp.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

namespace {

volatile Real realSink;

double readCpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

[[noreturn]] void fail(const char* what, const std::string& name)
{
    std::fprintf(stderr, "unavoidable: %s(%s) failed: %s\n", what, name.c_str(), std::strerror(errno));
    std::exit(1);
}

void report(const char* key, double seconds, const char* what)
{
    std::printf("= %-10s %.6f  %s\n", key, seconds, what);
    std::fflush(stdout);
}

// Least processor time of `repeats` runs of body, each after its own
// untimed setup.
template <class Setup, class Body>
double timeLeast(int repeats, Setup setup, Body body)
{
    double best = std::numeric_limits<double>::infinity();
    for (int r = 0; r < repeats; ++r) {
        setup();
        const double start = readCpuSeconds();
        body();
        const double t = readCpuSeconds() - start;
        if (t < best) best = t;
    }
    return best;
}

// Least wall time of `repeats` runs of body.
template <class Body>
double timeLeastWall(int repeats, Body body)
{
    double best = std::numeric_limits<double>::infinity();
    for (int r = 0; r < repeats; ++r) {
        const double start = omp_get_wtime();
        body();
        best = std::min(best, omp_get_wtime() - start);
    }
    return best;
}

// n Complex, resident (touched), page-aligned or from fftw's allocator.
Complex* makeResidentArray(int64_t n, bool pageAligned)
{
    const size_t bytes = static_cast<size_t>(n) * sizeof(Complex);
    void* a = nullptr;
    if (pageAligned) {
        if (posix_memalign(&a, 4096, bytes) != 0) a = nullptr;
    } else {
        a = X(malloc)(bytes);
    }
    if (!a) {
        std::fprintf(stderr, "unavoidable: allocation of %" PRId64 " Complex failed\n", n);
        std::exit(1);
    }
    std::memset(a, 0, bytes);
    return static_cast<Complex*>(a);
}

// Values with full significands and both signs, so that the software
// binary128 arithmetic of the quad build takes no zero shortcuts: the AK
// values 2x - 1 on the real side, those of the square of g on the
// imaginary side.
void fillInput(Complex* a, int64_t n, int64_t q, int64_t g)
{
    const Real rq = static_cast<Real>(q);
    int64_t e = 1, f = 1;
    const int64_t g2 = (g % q) * (g % q) % q;
    for (int64_t m = 0; m < n; ++m) {
        a[m][0] = (static_cast<Real>(2 * e) - rq) / rq;
        a[m][1] = (static_cast<Real>(2 * f) - rq) / rq;
        e = (g * e) % q;
        f = (g2 * f) % q;
    }
}

Plan makeForwardPlan(Complex* in, Complex* out, int64_t n)
{
    X(iodim64) dim{n, 1, 1};
    X(iodim64) loop{1, 1, 1};
    Plan p = X(plan_guru64_dft)(1, &dim, 1, &loop, in, out, FFTW_FORWARD, FFTW_ESTIMATE);
    if (!p) {
        std::fputs("unavoidable: no plan\n", stderr);
        std::exit(1);
    }
    return p;
}

// A new file of n Complex mapped shared read-write without swap
// reservation, grown by writing its last element: the run's work arrays.
Complex* mapWorkArray(const std::string& name, int64_t n, int* fd)
{
    *fd = open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (*fd < 0) fail("open", name);
    const size_t bytes = static_cast<size_t>(n) * sizeof(Complex);
    Complex zero{};
    if (pwrite(*fd, &zero, sizeof zero, static_cast<off_t>(bytes - sizeof zero)) != sizeof zero)
        fail("pwrite", name);
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_NORESERVE, *fd, 0);
    if (p == MAP_FAILED) fail("mmap", name);
    return static_cast<Complex*>(p);
}

void releaseMapping(Complex* a, int64_t n, int fd, const std::string& name)
{
    munmap(a, static_cast<size_t>(n) * sizeof(Complex));
    close(fd);
    unlink(name.c_str());
}

// The divisors of m, ascending (trial division; m < 2^63): the divisor
// list of a run for m = q - 1.
std::vector<int64_t> listDivisors(int64_t m)
{
    std::vector<int64_t> low{1}, high;
    for (int64_t d = 2; d * d <= m; ++d) {
        if (m % d) continue;
        low.push_back(d);
        if (d != m / d) high.push_back(m / d);
    }
    for (auto it = high.rbegin(); it != high.rend(); ++it) low.push_back(*it);
    if (m > 1) low.push_back(m);
    return low;
}

// |A_i - B_i| and |A_i| summed, squared and summed, and their maxima;
// with split, those of |A_i| also by the parity of i.
Real scanNorms(const Complex* A, const Complex* B, int64_t n, bool split)
{
    RunningSum d2s, s2s, ds, ss, parity2[2], parity[2];
    Real dmax = 0, smax = 0, pmax[2] = {0, 0};
    for (int64_t i = 0; i < n; ++i) {
        const Real dr = A[i][0] - B[i][0], di = A[i][1] - B[i][1];
        const Real d2 = dr * dr + di * di, s2 = A[i][0] * A[i][0] + A[i][1] * A[i][1];
        const Real sd = prof::rsqrt(d2), sv = prof::rsqrt(s2);
        d2s.add(d2);
        s2s.add(s2);
        ds.add(sd);
        ss.add(sv);
        if (sd > dmax) dmax = sd;
        if (sv > smax) smax = sv;
        if (split) {
            const int p = static_cast<int>(i % 2);
            parity2[p].add(s2);
            parity[p].add(sv);
            if (sv > pmax[p]) pmax[p] = sv;
        }
    }
    return prof::rsqrt(d2s.sum) + prof::rsqrt(s2s.sum) + ds.sum + ss.sum + dmax + smax + parity2[0].sum +
           parity2[1].sum + parity[0].sum + parity[1].sum + pmax[0] + pmax[1];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s q g bits dir [repeats]\n", argv[0]);
        return 1;
    }
    const int64_t q = std::strtoll(argv[1], nullptr, 10);
    const int64_t g = std::strtoll(argv[2], nullptr, 10);
    const int bits = std::atoi(argv[3]);
    const std::string dir = argv[4];
    const int repeats = argc > 5 ? std::max(1, std::atoi(argv[5])) : 1;
    const int64_t n = (q - 1) / 2;
    if (q < 5 || g < 2 || n < 2) {
        std::fputs("unavoidable: q must be a prime of at least 5 and g a primitive root\n", stderr);
        return 1;
    }
    std::printf("# %s n = %" PRId64 ", bits %d, least of %d\n", texts.program, n, bits, repeats);

    if (argc > 7 && std::strcmp(argv[6], "threads") == 0) {
        if (!X(init_threads)()) {
            std::fputs("unavoidable: FFTW's threads could not be started\n", stderr);
            return 1;
        }
        Complex* in = makeResidentArray(n, true);
        Complex* out = makeResidentArray(n, true);
        // One measurement per count of the comma-separated list.
        for (const char* p = argv[7]; *p;) {
            const char* comma = std::strchr(p, ',');
            const std::string item(p, comma ? static_cast<size_t>(comma - p) : std::strlen(p));
            p = comma ? comma + 1 : p + item.size();
            const int t = parseThreadCount(item.c_str(), availableCores());
            if (t < 1) {
                std::fprintf(stderr, "unavoidable: no thread count in \"%s\"\n", item.c_str());
                return 1;
            }
            omp_set_num_threads(t);
            X(plan_with_nthreads)(t);
            fillInput(in, n, q, g);
            Plan plan = makeForwardPlan(in, out, n);
            const std::string key = "fftwall-" + item;
            char what[64];
            std::snprintf(what, sizeof what, "wall time of one transform on %d thread(s)", t);
            report(key.c_str(), timeLeastWall(repeats, [&] { X(execute)(plan); }), what);
            X(destroy_plan)(plan);
        }
        std::free(in);
        std::free(out);
        return 0;
    }

    // The run's parallel loops take one thread, as a run does without
    // RUNSTEPS_THREADS.
    omp_set_num_threads(1);

    // --- the transform over resident page-aligned arrays
    Complex* in = makeResidentArray(n, true);
    Complex* out = makeResidentArray(n, true);
    fillInput(in, n, q, g);
    Plan plan{};
    const double planTime = timeLeast(1, [] {}, [&] { plan = makeForwardPlan(in, out, n); });
    report("fft", timeLeast(repeats, [] {}, [&] { X(execute)(plan); }),
           "FFTW_ESTIMATE guru64 forward, page-aligned resident arrays");
    report("fftplan", planTime, "making that plan");
    realSink = out[n / 3][0];
    X(destroy_plan)(plan);

    // --- the same over fftw-malloc'ed arrays
    {
        Complex* fi = makeResidentArray(n, false);
        Complex* fo = makeResidentArray(n, false);
        fillInput(fi, n, q, g);
        Plan fp = makeForwardPlan(fi, fo, n);
        report("fftmalloc", timeLeast(repeats, [] {}, [&] { X(execute)(fp); }),
               "same over fftw-malloc'ed resident arrays");
        realSink = fo[n / 3][0];
        X(destroy_plan)(fp);
        X(free)(fi);
        X(free)(fo);
    }

    // --- the same over the run's kind of arrays: fresh file-backed mappings
    {
        const std::string inName = dir + "/unavoidable-IN", outName = dir + "/unavoidable-OUT";
        double first = std::numeric_limits<double>::infinity(), later = first;
        for (int r = 0; r < repeats; ++r) {
            int fdIn, fdOut;
            Complex* mi = mapWorkArray(inName, n, &fdIn);
            Complex* mo = mapWorkArray(outName, n, &fdOut);
            fillInput(mi, n, q, g);
            Plan mp = makeForwardPlan(mi, mo, n);
            double t = readCpuSeconds();
            X(execute)(mp);
            first = std::min(first, readCpuSeconds() - t);
            t = readCpuSeconds();
            X(execute)(mp);
            later = std::min(later, readCpuSeconds() - t);
            realSink = mo[n / 3][0];
            X(destroy_plan)(mp);
            releaseMapping(mi, n, fdIn, inName);
            releaseMapping(mo, n, fdOut, outName);
        }
        report("fftmap1", first, "same over fresh file-backed shared mappings (output faults in)");
        report("fftmap", later, "same over those mappings, resident");
    }

    // --- the elementary functions at the run's points
    std::vector<Real> x(static_cast<size_t>(n));
    {
        const Real rq = static_cast<Real>(q);
        report("walk", timeLeast(repeats, [] {}, [&] {
                   int64_t e = 1;
                   const FixedDivisor byQ(rq);
                   for (int64_t m = 0; m < n; ++m) {
                       x[m] = byQ.divide(static_cast<Real>(e));
                       e = (g * e) % q;
                   }
               }),
               "n steps of the residue walk, x = e / q");
    }
    auto overPoints = [&](const char* key, const char* what, auto f) {
        Real acc = 0;
        report(key, timeLeast(repeats, [] {}, [&] {
                   for (int64_t m = 0; m < n; ++m) acc += f(x[m]);
               }),
               what);
        realSink = acc;
    };
    overPoints("lgamma", "n calls of log Gamma(x)", [](Real v) { return prof::rlgamma(v); });
    overPoints("logsin", "n calls of log(sin(pi x))", [](Real v) { return prof::rlog(prof::rsin(v * pi)); });
    {
        const Real delta = pi / static_cast<Real>(n);
        Real acc = 0;
        report("sincos", timeLeast(repeats, [] {}, [&] {
                   Real theta = 0, sn, cs;
                   for (int64_t m = 0; m < n; ++m) {
                       theta += delta;
                       prof::rsincos(theta, &sn, &cs);
                       acc += sn + cs;
                   }
               }),
               "n sine-cosine pairs of the accumulated angle m pi/n, one call each");
        report("sincos2", timeLeast(repeats, [] {}, [&] {
                   Real theta = 0;
                   for (int64_t m = 0; m < n; ++m) {
                       theta += delta;
                       acc += prof::rsin(theta) + prof::rcos(theta);
                   }
               }),
               "the same pairs from separate sine and cosine calls");
        realSink = acc;
    }
    // The first call of s builds its coefficient table (and says so on
    // standard output); build it before the clock runs.
    realSink = s(bits, 0, RL(0.25));
    overPoints("s", "n calls of s(bits, 0, x)", [bits](Real v) { return s(bits, 0, v); });
    overPoints("log", "n calls of log x", [](Real v) { return prof::rlog(v); });
    overPoints("sqrt", "n calls of sqrt x", [](Real v) { return prof::rsqrt(v); });

    // --- the result scans and the norm comparison over resident arrays:
    // X the transform of the input, Y the input (no element of either is 0).
    // The scans are the run's own, with the run's divisor list.
    {
        const std::vector<int64_t> d = listDivisors(q - 1);
        report("oddscan", timeLeast(repeats, [] {}, [&] {
                   realSink = oddResult(out, in, n, q, d.size(), d.data()).record.res;
               }),
               "the odd result's scan over two resident arrays");
        report("evenscan", timeLeast(repeats, [] {}, [&] {
                   realSink = evenResult(in, out, n, q, d.size(), d.data()).record.res;
               }),
               "the even result's scan over two resident arrays");
        report("normscan", timeLeast(repeats, [] {}, [&] { realSink = scanNorms(in, out, n, false); }),
               "a norm's comparison of two resident arrays");
        report("normsplit", timeLeast(repeats, [] {}, [&] { realSink = scanNorms(in, out, n, true); }),
               "the same with the even and odd positions' norms");
    }

    // --- scaling one resident array into another
    {
        const Real rn = static_cast<Real>(n);
        report("scale", timeLeast(repeats, [] {}, [&] {
                   const FixedDivisor byN(rn);
                   for (int64_t i = 0; i < n; ++i) {
                       out[i][0] = byN.divide(in[i][0]);
                       out[i][1] = byN.divide(in[i][1]);
                   }
               }),
               "n Complex divided by n, resident to resident");
        realSink = out[n / 2][1];
    }

    // --- n * 32 bytes through a file
    {
        const size_t count = static_cast<size_t>(n);
        auto writeFile = [&](const std::string& name) {
            FILE* f = std::fopen(name.c_str(), "w");
            if (!f) fail("fopen", name);
            if (std::fwrite(in, sizeof(Complex), count, f) != count) fail("fwrite", name);
            if (std::fclose(f) != 0) fail("fclose", name);
        };
        // New files, none deleted in between, then the same after deleting
        // them, so that their pages come back.
        std::vector<std::string> fresh;
        for (int r = 0; r < repeats; ++r) fresh.push_back(dir + "/unavoidable-new" + std::to_string(r));
        int next = 0;
        report("writenew", timeLeast(repeats, [] {}, [&] { writeFile(fresh[next++]); }),
               "fopen, one fwrite of n*32 bytes, fclose: a new file, new pages");
        for (const auto& name : fresh) unlink(name.c_str());
        const std::string name = dir + "/unavoidable-copy";
        report("write", timeLeast(repeats, [&] { unlink(name.c_str()); }, [&] { writeFile(name); }),
               "the same into recycled pages");
        report("mapread", timeLeast(repeats, [] {}, [&] {
                   const int fd = open(name.c_str(), O_RDONLY);
                   if (fd < 0) fail("open", name);
                   void* p = mmap(nullptr, count * sizeof(Complex), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
                   if (p == MAP_FAILED) fail("mmap", name);
                   munmap(p, count * sizeof(Complex));
                   close(fd);
               }),
               "mmap read-only, pre-faulted, of that file from the page cache");
        unlink(name.c_str());
    }
    std::free(in);
    std::free(out);
    return 0;
}
