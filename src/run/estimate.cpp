#include "run/estimate.h"

#include "fft/shorttransform.h"
#include "fft/splittransform.h"
#include "numtheory/checks.h"
#include "output/texts.h"
#include "precision/profile.h"

#include <nlohmann/json.hpp>


#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The least prime q >= from whose n = (q - 1)/2 has a split when `split`,
// none otherwise.
int64_t calibrationPrime(int64_t from, bool split)
{
    for (int64_t q = from | 1;; q += 2)
        if (isPrime(static_cast<uint64_t>(q)) && (SplitTransform::splitFactor((q - 1) / 2) != 0) == split) return q;
}

// "divfile.res" of q: the count of the divisors of q - 1, then each.
std::string divisorFile(int64_t q)
{
    std::vector<int64_t> low, high;
    const int64_t m = q - 1;
    for (int64_t d = 1; d * d <= m; ++d)
        if (m % d == 0) {
            low.push_back(d);
            if (d * d != m) high.push_back(m / d);
        }
    low.insert(low.end(), high.rbegin(), high.rend());
    std::string text = std::to_string(low.size()) + "\n";
    for (int64_t d : low) text += std::to_string(d) + "\n";
    return text;
}

double now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Seconds of one short transform of length L on one thread, timed over
// enough of them to take some 50 ms.
double shortTransformSeconds(int64_t length)
{
    std::unique_ptr<ShortTransform> t;
    const int plannerThreads = X(planner_nthreads)();
    X(plan_with_nthreads)(1);
    const Status made = ShortTransform::make(length, false, &t);
    X(plan_with_nthreads)(plannerThreads);
    if (!made) return 0;
    const auto L = static_cast<size_t>(length);
    std::vector<Complex> in(L), out(L), scratch(static_cast<size_t>(t->scratchElements()) + 1);
    for (size_t j = 0; j < L; ++j) {
        in[j][0] = static_cast<Real>(j % 7) - 3;
        in[j][1] = static_cast<Real>(j % 5) - 2;
    }
    int64_t count = 0;
    const double start = now();
    double elapsed = 0;
    do {
        for (int k = 0; k < 8; ++k) t->execute(in.data(), out.data(), scratch.data());
        count += 8;
        elapsed = now() - start;
    } while (elapsed < 0.05);
    return elapsed / static_cast<double>(count);
}

// Short transforms up to this length are timed as they are.
constexpr int64_t longestTimed = int64_t{1} << 16;

// Seconds per element of a short transform of length L.  A longer one
// (the row of n = 2 5^2 9644779 is a prime of ten million: planning and
// timing it would take minutes) is taken from a length of its kind near
// the longest timed, a prime whose L - 1 has a large factor (Bluestein's
// algorithm, as for most large primes) or a power of two, scaled by the
// ratio of the logarithms.
double elementSeconds(int64_t length)
{
    if (length <= longestTimed) return shortTransformSeconds(length) / static_cast<double>(length);
    // 65539 - 1 = 2 3^2 11 331.
    const int64_t like = isPrime(static_cast<uint64_t>(length)) ? 65539 : longestTimed;
    return shortTransformSeconds(like) / static_cast<double>(like) * std::log2(static_cast<double>(length)) /
           std::log2(static_cast<double>(like));
}

// The cost of one element of the transform of length n, up to a factor
// common to every n of the same kind.
double elementCost(int64_t n)
{
    const int64_t n1 = SplitTransform::splitFactor(n);
    if (n1 == 0) return std::log2(static_cast<double>(n));
    return elementSeconds(n1) + elementSeconds(n / n1);
}

// A signal that came while the calibration ran; raised again once its
// folder is gone.
std::atomic<int> pendingSignal{0};
extern "C" void noteSignal(int signal) { pendingSignal = signal; }

struct Calibration {
    double wall = 0;        // the whole run
    double transforms = 0;  // its transform stages
};

// Runs COMPUTE of q in a fresh folder under the current one, then removes
// the folder.  The child shares the process group, so an interrupt at the
// terminal ends it too; the folder goes either way before the signal is
// raised again.
Status calibrate(const char* program, int64_t q, Calibration* c)
{
    char folder[] = ".runsteps-estimate-XXXXXX";
    if (!mkdtemp(folder))
        return failure("estimate(): can't make a folder for the calibration run: %s. Giving up\n",
                       std::strerror(errno));
    // Signals the process ignores (a background job's interrupt) stay
    // ignored.
    const int caught[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction before[3]{};
    for (int i = 0; i < 3; ++i) {
        struct sigaction note{};
        note.sa_handler = noteSignal;
        sigemptyset(&note.sa_mask);
        sigaction(caught[i], nullptr, &before[i]);
        if (before[i].sa_handler != SIG_IGN) sigaction(caught[i], &note, nullptr);
    }

    Status status;
    {
        std::ofstream(std::string(folder) + "/divfile.res") << divisorFile(q);
    }
    const std::string qText = std::to_string(q);
    const std::string gText = std::to_string(findLeastPrimitiveRoot(static_cast<uint64_t>(q)));
    const std::string precision = std::to_string(texts.forcedPrecision ? texts.forcedPrecision : 64);
    std::fflush(nullptr);
    const double start = now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        if (null < 0 || chdir(folder) != 0) _exit(127);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execl(program, program, qText.c_str(), gText.c_str(), precision.c_str(), "c", "COMPUTE", nullptr);
        _exit(127);
    }
    int wstatus = 0;
    if (pid < 0) {
        status = failure("estimate(): can't start the calibration run: %s. Giving up\n", std::strerror(errno));
    } else {
        while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
            if (pendingSignal) kill(pid, SIGTERM);
        }
        c->wall = now() - start;
        if (!WIFEXITED(wstatus) || WEXITSTATUS(wstatus) != 0)
            status = failure("estimate(): the calibration run of q = %s did not succeed. Giving up\n",
                             qText.c_str());
    }
    if (status) {
        // Its transform stages, by the titles of their lines.
        std::ifstream in(std::string(folder) + "/c-results.json");
        const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
        if (doc.is_discarded() || !doc.contains("stage_times"))
            status = failure("estimate(): the calibration run left no stage times. Giving up\n");
        else
            for (const auto& s : doc["stage_times"]) {
                const std::string title = s.value("stage", "");
                const bool transform = (title.find("fft") != std::string::npos || title.find("FFT") != std::string::npos) &&
                                       title.find('.') == std::string::npos;
                if (transform) c->transforms += s.value("seconds", 0.0);
            }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    for (int i = 0; i < 3; ++i) sigaction(caught[i], &before[i], nullptr);
    if (const int signal = pendingSignal.exchange(0)) raise(signal);
    return status;
}

}  // namespace

Status estimateSeconds(int64_t q, int threads, const char* program, double* seconds)
{
    const int64_t n = (q - 1) / 2;
    const bool split = SplitTransform::splitFactor(n) != 0;
    // About a second of work on one thread in either build, and as many
    // times more as there are threads, up to eight: a prime of 10^6 on
    // many threads is mostly their start and their waits, which take no
    // less time on one and would be scaled up with it.
    const int64_t qc =
        calibrationPrime((texts.forcedPrecision ? 100000 : 1000000) * (threads < 8 ? threads : 8), split);
    const int64_t nc = (qc - 1) / 2;
    Calibration c;
    if (Status s = calibrate(program, qc, &c); !s) return s;
    const double scale = static_cast<double>(n) / static_cast<double>(nc);
    const double rest = c.wall > c.transforms ? c.wall - c.transforms : 0;
    *seconds = rest * scale + c.transforms * scale * elementCost(n) / elementCost(nc);
    return {};
}
