/*
 * Checks the divisor file reader, the binary search, the number theory and the input checks,
 * mostly through tables of inputs with the results or messages they must give. The reader opens a
 * fixed relative name, so its cases share one "divfile.res", written anew before each read.
 * Messages are compared in full for the reader, and by their telling part for the input checks.
 * Many refused inputs break one rule only, and where one breaks several, the expected message also
 * fixes which rule is tested first.
 */
#include "numtheory/checks.h"
#include "numtheory/divisors.h"

#include "support/scratch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

TEST(DivisorFile, ReadsPositionsAndReportsMissingOnes)
{
    ScratchDir dir;
    // Expected lists have four slots whatever the count, so a write past the count shows too. The
    // reader refuses signs, so -7 can't have come from a file.
    const struct {
        std::string file;
        int64_t count;
        std::vector<int64_t> expected;  // -7: left as it was
        std::string err;
    } cases[] = {
        {"4\n1\n2\n3\n6\n", 4, {1, 2, 3, 6}, ""},
        {"4 1 2 3 6", 4, {1, 2, 3, 6}, ""},              // blanks instead of line ends
        {"4\n1\n2\n3\n6\n", 2, {1, 2, -7, -7}, ""},       // the count given wins
        // Past the announced count: the count or the list is wrong.
        {"2\n1\n2\n3\n", 2, {1, 2, -7, -7},
         "getDivisors(): \"divfile.res\" holds \"3\" after the 2 divisors its first line announces. Giving up\n"},
        {"2\n1\n2\nx\n", 2, {1, 2, -7, -7},
         "getDivisors(): \"divfile.res\" holds \"x\" after the 2 divisors its first line announces. Giving up\n"},
        // The first entry that does not read ends the reading, named.
        {"4\n1\n2\n", 4, {1, 2, -7, -7}, "getDivisors(): unable to read 2 line from \"divfile.res\"\n"},
        {"4\n1\n4abc\n3\n", 3, {1, -7, -7, -7},
         "getDivisors(): divisor 1 of \"divfile.res\" is \"4abc\", not a whole decimal number below 2^63. Giving up\n"},
        // %lu would wrap this to 6, and a 20-digit number past INT64_MAX.
        {"2\n1\n-18446744073709551610\n", 2, {1, -7, -7, -7},
         "getDivisors(): divisor 1 of \"divfile.res\" is \"-18446744073709551610\", not a whole decimal number below 2^63. Giving up\n"},
        {"2\n1\n9223372036854775808\n", 2, {1, -7, -7, -7},
         "getDivisors(): divisor 1 of \"divfile.res\" is \"9223372036854775808\", not a whole decimal number below 2^63. Giving up\n"},
        {"", 2, {-7, -7, -7, -7}, "getDivisors(): unable to read first line from \"divfile.res\"\n"},
        {"x 1", 1, {-7, -7, -7, -7}, "getDivisors(): unable to read first line from \"divfile.res\"\n"},
    };
    for (const auto& c : cases) {
        writeFile("divfile.res", c.file);
        // Filled afresh for each case, so no entry of the case before can pass for one just read.
        std::vector<int64_t> list(4, -7);
        CaptureOutput cap;
        cap.start();
        const Status status = getDivisors(list.data(), c.count);
        cap.stop();
        // An empty err stands for success, which must also carry an empty message.
        EXPECT_EQ(status.ok(), c.err.empty()) << c.file;
        EXPECT_EQ(status.message(), c.err) << c.file;
        EXPECT_EQ(list, c.expected) << c.file;
        EXPECT_EQ(cap.err(), "") << c.file;  // the caller prints the message
    }
    std::remove("divfile.res");
    std::vector<int64_t> list(1, -7);
    EXPECT_EQ(getDivisors(list.data(), 1).message(),
              "getDivisors(): ERROR: File divfile.res doesn't exist\n");
    // Opening fails before any entry is stored, so the slot is untouched.
    EXPECT_EQ(list[0], -7);
    // A FIFO would block the run for ever; a directory is no list either.
    ASSERT_EQ(mkfifo("divfile.res", 0600), 0);
    // The open returns at once though nothing writes to the FIFO, and the file type is then
    // refused. Were the open to wait, this test would hang instead of failing.
    EXPECT_EQ(getDivisors(list.data(), 1).message(),
              "getDivisors(): \"divfile.res\" is not a regular file (a FIFO, a device or a socket). Giving up\n");
    std::remove("divfile.res");
}

TEST(DivisorFile, BinarySearch)
{
    const int64_t a[] = {1, 2, 3, 6};
    // The first probe is index 1, where 2 < 3 moves lo to 2, and the next probe finds the key.
    EXPECT_EQ(binarySearch(a, 0, 3, 3), 2);
    EXPECT_EQ(binarySearch(a, 0, 3, 1), 0);
    EXPECT_EQ(binarySearch(a, 0, 3, 6), 3);
    // 4 falls between 3 and 6: the probes go to 1, 2 and 3, then hi drops to 2 below lo = 3.
    EXPECT_EQ(binarySearch(a, 0, 3, 4), -1);
    // An empty range finds nothing, though 3 is in the array.
    EXPECT_EQ(binarySearch(a, 2, 1, 3), -1);
}

TEST(NumberTheory, PrimesFactorsAndPrimitiveRoots)
{
    // Reference: PARI/GP isprime, factor and znprimroot.  3037000493 is the
    // largest prime within the modulus bound, 3037000507 the next one.
    for (uint64_t p : {2ull, 3ull, 7ull, 1009ull, 1000003ull, 2147483647ull, 3037000493ull, 3037000507ull,
                       18446744073709551557ull})
        EXPECT_TRUE(isPrime(p)) << p;
    // Carmichael 561; 3215031751, a strong pseudoprime to the bases 2, 3, 5
    // and 7; the bound 3037000499 itself; 2^64 - 1.
    for (uint64_t c : {0ull, 1ull, 9ull, 561ull, 1000001ull, 3215031751ull, 3037000499ull,
                       18446744073709551615ull})
        EXPECT_FALSE(isPrime(c)) << c;
    // A repeated factor is listed once: 1008 = 2^4 * 3^2 * 7.
    EXPECT_EQ(findPrimeFactors(1008), (std::vector<uint64_t>{2, 3, 7}));
    // This is q - 1 for the largest prime the modulus check accepts, 2^2 * 1543 * 492061. Once
    // 1543 is divided out, 492061 is below 1543^2 and is added as the remaining prime.
    EXPECT_EQ(findPrimeFactors(3037000492ull), (std::vector<uint64_t>{2, 1543, 492061}));
    EXPECT_EQ(countDivisors(1008), 30u);
    // 1 has no prime factors, so the product stays at its starting value.
    EXPECT_EQ(countDivisors(1), 1u);
    const struct {
        // For q = 7 the search passes over 2, since 2^3 = 1, and stops at 3, whose powers 3^3 = 6
        // and 3^2 = 2 both differ from 1.
        uint64_t q, g;
    } roots[] = {{3, 2}, {7, 3}, {1009, 11}, {100003, 2}, {1000003, 2}, {2147483647, 7}};
    for (const auto& r : roots) {
        EXPECT_EQ(findLeastPrimitiveRoot(r.q), r.g) << r.q;
        EXPECT_TRUE(isPrimitiveRoot(r.g, r.q));
    }
    EXPECT_FALSE(isPrimitiveRoot(2, 7));  // 2^3 = 1 mod 7
    // A multiple of q is refused before any power is formed.
    EXPECT_FALSE(isPrimitiveRoot(7, 7));
}

TEST(RunInput, RefusesWhatMakesEveryResultWrong)
{
    // The row with q = 2 has a bad g as well, but q is judged first. 3037000507 is prime, so only
    // its size can refuse it.
    const struct {
        int64_t q, g;
        const char* message;
    } bad[] = {
        {0, 3, "q = 0 is not an odd prime"},
        {9, 2, "q = 9 is not an odd prime"},
        {2, 1, "q = 2 is not an odd prime"},
        {3037000507, 2, "q = 3037000507 is larger than 3037000499"},
        {7, 1, "g = 1 is not a primitive root modulo 7"},
        {7, 2, "g = 2 is not a primitive root modulo 7"},
        // One name per residue class: 10 = 3 mod 7 is another run's g.
        {7, 10, "g = 10 is not a primitive root modulo 7 \\(g must lie in 1 < g < q\\)"},
        {7, 7, "g must lie in 1 < g < q"},
        {1009, 4611686018427387913, "g must lie in 1 < g < q"},
    };
    for (const auto& c : bad) {
        const Status status = checkModulus(c.q, c.g);
        EXPECT_FALSE(status) << c.q << " " << c.g;
        // MatchesRegex must match the whole text, hence the .* around each fragment and the
        // escaped brackets in the messages.
        EXPECT_THAT(status.message(),
                    ::testing::MatchesRegex(std::string("runComputation\\(\\): .*") + c.message + ".*Giving up\n"));
    }
    EXPECT_TRUE(checkModulus(7, 3));
    // The largest prime within the bound is still accepted.
    EXPECT_TRUE(checkModulus(3037000493, 2));

    // All lists are checked for q = 13, so they must end with 12. {1, 2, 6} also lacks 3, the half
    // of 6, but the wrong end is reported because the halves are checked last.
    const struct {
        std::vector<int64_t> list;
        const char* message;  // nullptr: accepted
    } lists[] = {
        {{1, 2, 3, 4, 6, 12}, nullptr},
        {{1, 3, 6, 12}, nullptr},  // a subset that keeps the rules
        {{}, "empty"},
        {{1, 5, 12}, "divisor 1 = 5 of \"divfile.res\" does not divide q - 1 = 12"},
        {{1, 3, 2, 12}, "divisor 2 = 2 of \"divfile.res\" is not above the one before it"},
        {{2, 4, 12}, "starts with 2, not with 1"},
        {{1, 2, 6}, "ends with 6, not with q - 1 = 12"},
        {{1, 2, 3, 12}, "divisor 12 of \"divfile.res\" is even but its half 6 is not in the list"},
    };
    for (const auto& c : lists) {
        // The empty list's data() may be null; the check returns on N = 0 before reading through
        // it.
        const Status status = checkDivisorList(13, c.list.size(), c.list.data());
        EXPECT_EQ(status.ok(), c.message == nullptr);
        if (c.message) {
            EXPECT_THAT(status.message(), ::testing::HasSubstr(c.message));
        }
    }
}
