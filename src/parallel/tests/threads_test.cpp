// The makers and the result scans cut their index range into blocks of a
// fixed length: one thread and four threads must give the same bits.  The
// prime has several blocks (q = 100003, n = 50001, in the extended build;
// q = 65537, n = 32768, in the slower quad build).
#include "results/results.h"
#include "sequences/sequences.h"

#include "support/precision.h"
#include "support/scratch.h"
#include "support/threads.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// A smaller prime for the slower binary128 arithmetic.
const int64_t q = prof::select(65537, 100003);
const int64_t g = prof::select(3, 2);  // least primitive roots
const int64_t n = (q - 1) / 2;
const std::vector<int64_t> divisors =
    prof::select(std::vector<int64_t>{1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384, 32768,
                                      65536},
                 std::vector<int64_t>{1, 2, 3, 6, 7, 14, 21, 42, 2381, 4762, 7143, 14286, 16667, 33334, 50001,
                                      100002});

bool sameBits(const Real& a, const Real& b) { return std::memcmp(&a, &b, 10) == 0; }

// Runs f with the given thread count, its printing captured.
template <class F>
auto withThreads(int threads, F f)
{
    const ThreadCount count(threads);
    CaptureOutput cap;
    cap.start();
    auto r = f();
    cap.stop();
    return r;
}

using Maker = std::function<void(Complex*)>;

std::vector<Complex> make(int threads, const Maker& m)
{
    std::vector<Complex> v(static_cast<std::size_t>(n));
    withThreads(threads, [&] {
        m(v.data());
        return 0;
    });
    return v;
}

void expectSameArrays(const std::vector<Complex>& a, const std::vector<Complex>& b, const char* name)
{
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t m = 0; m < a.size(); ++m)
        for (int c = 0; c < 2; ++c)
            if (!sameBits(a[m][c], b[m][c])) {
                ADD_FAILURE() << name << ": element " << m << " differs between 1 and 4 threads";
                return;
            }
}

void expectSameRecords(const ResultRecord& a, const ResultRecord& b, const char* name)
{
    const Real ResultRecord::*members[] = {&ResultRecord::res,       &ResultRecord::max,    &ResultRecord::min,
                                           &ResultRecord::Kummer,    &ResultRecord::logh1,  &ResultRecord::logPi,
                                           &ResultRecord::maxL,      &ResultRecord::minL,   &ResultRecord::maxLprime,
                                           &ResultRecord::minLprime};
    for (auto m : members) EXPECT_TRUE(sameBits(a.*m, b.*m)) << name;
    ASSERT_EQ(a.divisorSums.size(), b.divisorSums.size());
    for (std::size_t t = 0; t < a.divisorSums.size(); ++t)
        EXPECT_TRUE(sameBits(a.divisorSums[t], b.divisorSums[t])) << name << " divisor " << divisors[t];
    const long ResultRecord::*indexes[] = {&ResultRecord::kmin,  &ResultRecord::kmax,       &ResultRecord::kminL,
                                           &ResultRecord::kmaxL, &ResultRecord::kminLprime, &ResultRecord::kmaxLprime};
    for (auto k : indexes) EXPECT_EQ(a.*k, b.*k) << name;
}

}  // namespace

TEST(Threads, MakersGiveTheSameBitsForAnyThreadCount)
{
    // In memory a maker touches no file.
    RunConfig run(q, g, runBits, "t", "");
    run.arrays = ArrayMode::Memory;
    const struct {
        const char* name;
        Status (*make)(const RunConfig&, Array*);
    } makers[] = {{"LGodd", mkLGodd}, {"AK", mkAK}, {"S", mkS}, {"LGeven", mkLGeven}};
    for (const auto& mk : makers) {
        const Maker m = [&](Complex* into) {
            Array made;
            ASSERT_TRUE(mk.make(run, &made).ok() && made.size() == n) << mk.name;
            std::memcpy(into, made.data(), sizeof(Complex) * static_cast<std::size_t>(n));
        };
        expectSameArrays(make(1, m), make(4, m), mk.name);
    }
}

TEST(Threads, ScansGiveTheSameRecordForAnyThreadCount)
{
    // Transforms with values spread over several orders of magnitude, so
    // that the order of the additions shows in the last bits.
    std::vector<Complex> A(static_cast<std::size_t>(n)), B(static_cast<std::size_t>(n));
    uint64_t state = 88172645463325252ull;
    auto next = [&] {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        return static_cast<Real>(static_cast<double>(state >> 11) * 0x1p-53) - RL(0.5);
    };
    for (int64_t j = 0; j < n; ++j) {
        const Real scale = RL(1.0) + 1000 * next() * next();
        A[j][0] = scale * next(), A[j][1] = next();
        B[j][0] = next(), B[j][1] = scale * next();
    }
    const uint64_t N = divisors.size();
    auto odd = [&] { return oddResult(A.data(), B.data(), n, q, N, divisors.data()).record; };
    auto even = [&] { return evenResult(A.data(), B.data(), n, q, N, divisors.data()).record; };
    expectSameRecords(withThreads(1, odd), withThreads(4, odd), "odd");
    expectSameRecords(withThreads(1, even), withThreads(4, even), "even");
}
