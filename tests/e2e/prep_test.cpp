// runsteps-prep: the divisor list and the least primitive root of a prime,
// and the refusal of every argument that is not an admissible prime.
//
// Expected values from PARI/GP 2.15 (gp -q), run when this test was written:
//   foreach([3,7,1000003,2147483647,3037000493,3037000427,3000135311], q,
//           D = divisors(q-1);
//           print(q, " ", lift(znprimroot(q)), " ", #D, " ", vecsum(D)))
//   isprime(3037000507)  -> 1 (a prime above the limit 3037000499)
//   factor(9), factor(1000001) -> 3^2, 101 * 9901
// znprimroot returns the least primitive root for a prime modulus.
#include "support/scratch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using ::testing::HasSubstr;

namespace {

struct Prime {
    uint64_t q;
    uint64_t g;                      // lift(znprimroot(q))
    uint64_t count;                  // #divisors(q-1)
    uint64_t sum;                    // vecsum(divisors(q-1))
    std::vector<uint64_t> divisors;  // divisors(q-1) in full where short
};

const Prime primes[] = {
    {3, 2, 2, 3, {1, 2}},
    {7, 3, 4, 12, {1, 2, 3, 6}},
    {1000003, 2, 8, 2000016, {1, 2, 3, 6, 166667, 333334, 500001, 1000002}},
    // q - 1 = 2 * 3^2 * 7 * 11 * 31 * 151 * 331
    {2147483647, 7, 192, 6045990912, {}},
    // the largest prime below the limit; q - 1 = 2^2 * 1543 * 492061
    {3037000493, 2, 12, 5318206096,
     {1, 2, 4, 1543, 3086, 6172, 492061, 984122, 1968244, 759250123, 1518500246, 3037000492}},
    // a safe prime: q - 1 = 2 * 1518500213, the longest trial division
    {3037000427, 2, 4, 4555500642, {1, 2, 1518500213, 3037000426}},
    // a large least primitive root: 2 ... 66 all fail one of six factors
    {3000135311, 67, 64, 5579207424, {}},
};

std::vector<uint64_t> numbers(const std::string& text)
{
    std::istringstream in(text);
    std::vector<uint64_t> v;
    uint64_t x;
    while (in >> x) v.push_back(x);
    return v;
}

std::set<std::string> entries(const std::string& dir)
{
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

TEST(Prep, WritesTheDivisorsAndTheLeastPrimitiveRoot)
{
    for (const Prime& p : primes) {
        SCOPED_TRACE("q = " + std::to_string(p.q));
        ScratchDir dir;
        const RunResult r = runProgram(RUNSTEPS_PREP_BIN, {std::to_string(p.q)});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, std::to_string(p.g) + "\n");
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(readFile("primroot.res"), std::to_string(p.g) + "\n");

        // The file is exactly the count, then the divisors, one per line.
        const std::string text = readFile("divfile.res");
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n');
        EXPECT_EQ(text.find("\n\n"), std::string::npos);
        const std::vector<uint64_t> v = numbers(text);
        ASSERT_EQ(v.size(), p.count + 1);
        EXPECT_EQ(v[0], p.count);
        const std::vector<uint64_t> divisors(v.begin() + 1, v.end());
        if (!p.divisors.empty()) {
            EXPECT_EQ(divisors, p.divisors);
        } else {
            // As many strictly ascending divisors of q - 1 as q - 1 has
            // divisors: that is the whole list; the sum checks it again.
            uint64_t sum = 0;
            for (size_t i = 0; i < divisors.size(); ++i) {
                EXPECT_EQ((p.q - 1) % divisors[i], 0u) << divisors[i];
                if (i > 0) {
                    EXPECT_LT(divisors[i - 1], divisors[i]);
                }
                sum += divisors[i];
            }
            EXPECT_EQ(sum, p.sum);
            EXPECT_EQ(divisors.front(), 1u);
            EXPECT_EQ(divisors.back(), p.q - 1);
        }
        // Only the two files, no temporary left behind.
        EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"divfile.res", "primroot.res"}));
    }
}

TEST(Prep, ReplacesTheFilesOfAnEarlierPrime)
{
    ScratchDir dir;
    ASSERT_EQ(runProgram(RUNSTEPS_PREP_BIN, {"1000003"}).status, 0);
    const RunResult r = runProgram(RUNSTEPS_PREP_BIN, {"7"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile("divfile.res"), "4\n1\n2\n3\n6\n");
    EXPECT_EQ(readFile("primroot.res"), "3\n");
}

TEST(Prep, RefusesAnythingButAnOddPrimeWithinTheLimit)
{
    struct Refusal {
        std::vector<std::string> args;
        const char* message;
    };
    const Refusal refusals[] = {
        {{"1"}, "readModulus(): q = 1 is not an odd prime"},
        {{"2"}, "readModulus(): q = 2 is not an odd prime"},
        {{"9"}, "readModulus(): q = 9 is not an odd prime"},
        {{"1000001"}, "readModulus(): q = 1000001 is not an odd prime"},
        {{"0"}, "readModulus(): q = 0 is not an odd prime"},
        {{"-7"}, "readModulus(): q = \"-7\" is not a whole decimal number"},
        {{"abc"}, "readModulus(): q = \"abc\" is not a whole decimal number"},
        {{""}, "readModulus(): q = \"\" is not a whole decimal number"},
        {{"7x"}, "readModulus(): q = \"7x\" is not a whole decimal number"},
        {{"+7"}, "readModulus(): q = \"+7\" is not a whole decimal number"},
        {{" 7"}, "readModulus(): q = \" 7\" is not a whole decimal number"},
        {{"7.0"}, "readModulus(): q = \"7.0\" is not a whole decimal number"},
        {{"3037000507"}, "readModulus(): q = 3037000507 is larger than 3037000499"},
        // 2^64 + 13: refused for its size, not wrapped around to the prime 13
        {{"18446744073709551629"}, "readModulus(): q = 18446744073709551629 is larger than 3037000499"},
        {{}, "USAGE: "},
        {{"7", "3"}, "USAGE: "},
    };
    for (const Refusal& c : refusals) {
        SCOPED_TRACE(c.args.empty() ? std::string("no argument") : "argument \"" + c.args[0] + "\"");
        ScratchDir dir;
        // Files of an earlier prime stay as they were.
        writeFile("divfile.res", "2\n1\n2\n");
        writeFile("primroot.res", "2\n");
        const RunResult r = runProgram(RUNSTEPS_PREP_BIN, c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_THAT(r.err, HasSubstr(c.message));
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(readFile("divfile.res"), "2\n1\n2\n");
        EXPECT_EQ(readFile("primroot.res"), "2\n");
        EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"divfile.res", "primroot.res"}));
    }
}

TEST(Prep, AFailedWriteLeavesNoFileBehind)
{
    // A directory in the place of "divfile.res" cannot be replaced by a
    // file; the root user can write anywhere else, so this is the failure a
    // test can provoke.
    ScratchDir dir;
    std::filesystem::create_directory("divfile.res");
    const RunResult r = runProgram(RUNSTEPS_PREP_BIN, {"1000003"});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("\"divfile.res\""));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"divfile.res"}));
    EXPECT_TRUE(std::filesystem::is_directory("divfile.res"));
}

}  // namespace
