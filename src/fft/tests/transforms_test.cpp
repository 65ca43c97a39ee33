#include "sequences/sequences.h"
#include "fft/transforms.h"
#include "fft/wisdom.h"

#include "storage/mmap.h"
#include "storage/runconfig.h"
#include "type/type.h"

#include "support/precision.h"
#include "support/scratch.h"
#include "support/status.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <sys/stat.h>

namespace {

// Spacing of Real at 1: 2^-112 (binary128) or 2^-63 (x87 extended).
Real epsilon() { return prof::epsilon; }

double num(Real x) { return static_cast<double>(x); }

long long fileSize(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

const std::string variant = prof::fftwVariant;
const std::string otherVariant = prof::select("fftwl", "fftwq");

// Both work arrays of a test over files in the current directory, with
// their elements at hand as in and out.
struct Work {
    int64_t n;
    WorkArrays arrays;
    Complex* in = nullptr;
    Complex* out = nullptr;
    Work(int64_t n_, const char* base) : n(n_)
    {
        said(mkfftwork(true, base, ARRAY_SUFFIX("-IN"), n, &arrays.in));
        said(mkfftwork(false, base, ARRAY_SUFFIX("-OUT"), n, &arrays.out));
        in = arrays.in.data();
        out = arrays.out.data();
    }
};

// max_i |a_i - b_i| / max_i |b_i| over re and im of n elements.
Real relativeDifference(const Complex* a, const Complex* b, int64_t n)
{
    Real diff = 0, size = 0;
    for (int64_t i = 0; i < n; ++i)
        for (int k = 0; k < 2; ++k) {
            diff = prof::rfmax(diff, prof::rfabs(a[i][k] - b[i][k]));
            size = prof::rfmax(size, prof::rfabs(b[i][k]));
        }
    return diff / size;
}

}  // namespace

// Each work array is a new file of n zero elements, shared with the array;
// an existing file of the name is emptied first.
TEST(WorkArrays, MadeOverNewFiles)
{
    ScratchDir dir;
    const struct {
        const char* who;
        bool input;
        const char* suffix;
    } makers[] = {
        {"mkfftin()", true, ARRAY_SUFFIX("-IN")},
        {"mkfftout()", false, ARRAY_SUFFIX("-odd-OUT")},
    };
    for (const auto& m : makers) {
        const std::string file = std::string("w") + m.suffix;
        writeFile(file, std::string(1000, 'x'));
        Array array;
        ASSERT_TRUE(said(mkfftwork(m.input, "w", m.suffix, 5, &array))) << m.who;
        Complex* a = array.data();
        EXPECT_EQ(array.backing(), ArrayBacking::File);
        EXPECT_EQ(array.name(), file);
        EXPECT_EQ(fileSize(file), 5 * 32) << file;
        bool zero = true;
        for (int i = 0; i < 5; ++i) zero = zero && a[i][0] == 0 && a[i][1] == 0;
        EXPECT_TRUE(zero) << file;
        a[4][1] = RL(0.5);
        const std::string bytes = readFile(file);
        Real last;
        std::memcpy(&last, bytes.data() + 4 * 32 + 16, sizeof last);
        EXPECT_TRUE(last == RL(0.5)) << file << ": writes must reach the file";
        EXPECT_TRUE(array.release().ok());

        // A file that cannot be created: the array layer's message, then the maker's.
        CaptureOutput cap;
        cap.start();
        EXPECT_FALSE(said(mkfftwork(m.input, "missing/w", m.suffix, 5, &array)));
        cap.stop();
        EXPECT_FALSE(array);
        const std::string line = std::string(m.who) + ": unable to map file(missing/w" + m.suffix + ")\n";
        EXPECT_NE(cap.err().find("mapRWCreate_File2Array()"), std::string::npos) << cap.err();
        EXPECT_TRUE(cap.err().ends_with(line)) << cap.err();
        // A name longer than any file name: no file is tried, same report.
        const std::string longBase(300, 'b');
        cap.start();
        EXPECT_FALSE(said(mkfftwork(m.input, longBase.c_str(), m.suffix, 5, &array)));
        cap.stop();
        EXPECT_FALSE(array);
        EXPECT_TRUE(cap.err().ends_with(std::string(m.who) + ": unable to map file(" + longBase + m.suffix + ")\n"))
            << cap.err();
    }
}

// Wisdom per direction: the first plan finds no file, generates and saves
// it; the next reads it and leaves it as it is; a damaged file is replaced.
// The other direction's file and the other build's files are never touched.
TEST(Plans, WisdomFilesPerBuildAndDirection)
{
    ScratchDir dir;
    Work work(16, "p");
    ASSERT_TRUE(work.in && work.out);
    const std::string foreign[] = {"wisdom-outplace-" + otherVariant + "-estimate.txt",
                                   "wisdom-outplace-inverse-" + otherVariant + "-estimate.txt"};
    for (const auto& f : foreign) writeFile(f, "not ours\n");

    const struct {
        Status (*make)(Complex*, Complex*, int64_t, Plan*);
        std::string stem, label, otherFile;
    } directions[] = {
        {mkplan, "wisdom-outplace-" + variant + "-estimate", "Plan generation\n",
         "wisdom-outplace-inverse-" + variant + "-estimate.txt"},
        {mkinverseplan, "wisdom-outplace-inverse-" + variant + "-estimate", "Inverse plan generation time\n",
         "wisdom-outplace-" + variant + "-estimate.txt"},
    };
    for (const auto& d : directions) {
        const std::string file = d.stem + ".txt";
        const std::string otherBefore = readFile(d.otherFile);
        const auto plan = [&](const std::string& expectedErr) {
            X(forget_wisdom)();
            CaptureOutput cap;
            cap.start();
            Plan p = nullptr;
            said(d.make(work.in, work.out, work.n, &p));
            cap.stop();
            EXPECT_NE(p, nullptr) << file;
            EXPECT_EQ(cap.err(), expectedErr);
            EXPECT_TRUE(cap.out().starts_with(d.label)) << cap.out();
            if (p) X(destroy_plan)(p);
        };
        const std::string generated = "*** Generating " + d.stem + " \n***  Saving " + file + " \n";

        plan(generated);
        const std::string saved = readFile(file);
        EXPECT_NE(saved.find(variant + "_wisdom"), std::string::npos) << saved;

        // Still valid wisdom, but not what an export would write: a rewrite shows.
        writeFile(file, saved + "\n\n");
        plan("*** Reading " + d.stem + " \n");
        EXPECT_EQ(readFile(file), saved + "\n\n");

        writeFile(file, "(fftw-3 damaged");
        plan(generated);
        EXPECT_NE(readFile(file).find(variant + "_wisdom"), std::string::npos);

        EXPECT_EQ(readFile(d.otherFile), otherBefore) << d.otherFile;
    }
    for (const auto& f : foreign) EXPECT_EQ(readFile(f), "not ours\n") << f;
}

// The plans are out of place: the same array on both sides is refused
// before any clock reading or wisdom access.
TEST(Plans, SameArrayIsRefused)
{
    ScratchDir dir;
    Work work(8, "s");
    ASSERT_TRUE(work.in);
    for (auto make : {mkplan, mkinverseplan}) {
        CaptureOutput cap;
        cap.start();
        Plan p = nullptr;
        EXPECT_FALSE(said(make(work.in, work.in, work.n, &p)));
        cap.stop();
        EXPECT_EQ(p, nullptr);
        EXPECT_EQ(cap.err(),
                  "*************************************************\n"
                  "*** ERROR: fftin == fftout. FFT in not INPLACE. *\n"
                  "*************************************************\n");
        EXPECT_EQ(cap.out(), "");
    }
    EXPECT_FALSE(fileExists(forwardPlans.wisdomFile));
    EXPECT_FALSE(fileExists(inversePlans.wisdomFile));
}

// A transform of no elements is no plan: the library's refusal is
// reported, no wisdom is saved and no time is reported.
TEST(Plans, LibraryRefusalIsReported)
{
    ScratchDir dir;
    Work work(4, "f");
    ASSERT_TRUE(work.in && work.out);
    const struct {
        Status (*make)(Complex*, Complex*, int64_t, Plan*);
        std::string err;
    } cases[] = {
        {mkplan, "*** Generating wisdom-outplace-" + variant + "-estimate \nplan creation failed\n"},
        {mkinverseplan,
         "*** Generating wisdom-outplace-inverse-" + variant + "-estimate \ninverse plan creation failed\n"},
    };
    for (const auto& c : cases) {
        X(forget_wisdom)();
        CaptureOutput cap;
        cap.start();
        Plan p = nullptr;
        EXPECT_FALSE(said(c.make(work.in, work.out, 0, &p)));
        cap.stop();
        EXPECT_EQ(p, nullptr);
        EXPECT_EQ(cap.err(), c.err);
        EXPECT_EQ(cap.out(), "");
    }
    EXPECT_FALSE(fileExists(forwardPlans.wisdomFile));
    EXPECT_FALSE(fileExists(inversePlans.wisdomFile));
}

// AK of q = 7, g = 3 is (-5/7, 0), (-1/14, sqrt3/14), (3/14, 3 sqrt3/14); its
// length-3 DFT with sign -1 is, by hand, Y = (-4/7, 2 sqrt3/7), (-1, 0),
// (-4/7, -2 sqrt3/7).  So pi |Y_1| / sqrt 7 = pi / sqrt 7 is |L(1, chi)|
// of the quadratic character.  Every forward step transforms what fftin
// holds and saves fftout under its own suffix; without a base name it
// saves nothing.
TEST(ForwardSteps, TransformAndSaveUnderTheirSuffixes)
{
    ScratchDir dir;
    const RunConfig run(7, 3, runBits, "t", "");
    RunConfig inMemory = run;
    inMemory.arrays = ArrayMode::Memory;
    Work work(3, "t");
    ASSERT_TRUE(work.in && work.out);
    CaptureOutput cap;
    cap.start();
    Array ak;
    said(mkAK(inMemory, &ak));
    if (ak) std::memcpy(work.in, ak.data(), 3 * sizeof(Complex));
    said(mkplan(work.in, work.out, 3, &work.arrays.plan));
    cap.stop();
    ASSERT_TRUE(ak && work.arrays.plan) << cap.err();

    const struct {
        Status (*step)(const RunConfig&, WorkArrays&, Array*);
        const char* label;
        const char* suffix;
    } steps[] = {
        {fftLGodd, "FFT(LGodd)\n", ARRAY_SUFFIX("-fftLGodd")},
        {fftAK, "FFT(AK)\n", ARRAY_SUFFIX("-fftAK")},
        {fftS, "Sfft\n", ARRAY_SUFFIX("-fftS")},
        {fftLGeven, "LGevenfft\n", ARRAY_SUFFIX("-fftLGeven")},
    };
    const Real r3 = prof::rsqrt(RL(3.0));
    const Real want[3][2] = {{RL(-4.0) / 7, 2 * r3 / 7}, {-1, 0}, {RL(-4.0) / 7, -2 * r3 / 7}};
    const Real tol = 16 * epsilon();
    for (const auto& s : steps) {
        std::memset(work.out, 0, 3 * sizeof(Complex));
        cap.start();
        Array saved;
        said(s.step(run, work.arrays, &saved));
        cap.stop();
        const std::string file = std::string("t") + s.suffix;
        ASSERT_TRUE(saved) << file << cap.err();
        EXPECT_EQ(saved.backing(), ArrayBacking::File) << file;
        EXPECT_TRUE(cap.out().starts_with(s.label)) << cap.out();
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 2; ++k)
                EXPECT_LE(num(prof::rfabs(work.out[j][k] - want[j][k])), num(tol)) << file << " Y" << j << "," << k;
        EXPECT_EQ(std::memcmp(saved.data(), work.out, 3 * sizeof(Complex)), 0) << file;
        EXPECT_EQ(readFile(file), std::string(reinterpret_cast<const char*>(work.out), 3 * sizeof(Complex)));
        EXPECT_TRUE(saved.release().ok());

        // Kept in memory the transform is the same copy, and no file is made.
        const auto entries = std::distance(std::filesystem::directory_iterator(dir.path()), {});
        cap.start();
        EXPECT_TRUE(said(s.step(inMemory, work.arrays, &saved)));
        cap.stop();
        ASSERT_TRUE(saved) << file;
        EXPECT_EQ(saved.backing(), ArrayBacking::Memory) << file;
        EXPECT_EQ(std::memcmp(saved.data(), work.out, 3 * sizeof(Complex)), 0) << file;
        EXPECT_EQ(cap.out().find(s.suffix), std::string::npos) << cap.out();
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), entries);
    }
}

// Forward, save, then load the saved transform divided by n and transform
// back: the result file holds the sequence again.  q = 6007 (g = 3, its
// least primitive root by PARI/GP znprimroot) gives n = 3003.  The FFT's
// rounding error grows like eps log2 n, so a few units of 1e-32 (binary128)
// or 1e-18 (extended).
TEST(InverseStep, ReturnsSavedTransformToItsSequence)
{
    ScratchDir dir;
    const RunConfig run(6007, 3, runBits, "r", "");
    const int64_t n = run.n;
    Work work(n, "r");
    ASSERT_TRUE(work.in && work.out);
    CaptureOutput cap;
    cap.start();
    Array seq, tr;
    // The maker fills its file; the forward step transforms fftin.
    said(mkLGodd(run, &seq));
    if (seq) std::memcpy(work.in, seq.data(), sizeof(Complex) * static_cast<size_t>(n));
    said(mkplan(work.in, work.out, n, &work.arrays.plan));
    if (work.arrays.plan) said(fftLGodd(run, work.arrays, &tr));
    work.arrays.releaseTransform();
    said(mkinverseplan(work.in, work.out, n, &work.arrays.plan));
    cap.stop();
    ASSERT_TRUE(seq && tr && work.arrays.plan) << cap.err();

    cap.start();
    EXPECT_TRUE(said(fft_INV(run, work.arrays, ARRAY_SUFFIX("-fftLGodd"), ARRAY_SUFFIX("-fftLGodd_INV"))));
    cap.stop();
    const std::string& out = cap.out();
    const auto a = out.find("FFT_INV(): Initial copy and normalization time\n\n");
    const auto b = out.find("FFT_INV(): " + variant + " inverse plan execute time\n");
    const auto c = out.find("FFT_INV(): Result copy\n");
    EXPECT_TRUE(a == 0 && a < b && b < c && c != std::string::npos) << out;

    Array file;
    ASSERT_TRUE(said(mapfile(ARRAY_SUFFIX("-fftLGodd_INV"), "r", n, &file)));
    const double limit = 32 * static_cast<double>(prof::epsilon);
    EXPECT_LT(num(relativeDifference(file.data(), seq.data(), n)), limit);
    EXPECT_EQ(std::memcmp(file.data(), work.out, n * sizeof(Complex)), 0);
}

// A constant c transforms to n c at index 0 and zeros elsewhere, and comes
// back as c everywhere.
TEST(InverseStep, ConstantSequenceComesBack)
{
    ScratchDir dir;
    const RunConfig run(6001, 7, runBits, "c", "");
    const int64_t n = run.n;
    const Real c = RL(1.0) / 3;
    Work work(n, "c");
    ASSERT_TRUE(work.in && work.out);
    for (int64_t i = 0; i < n; ++i) {
        work.in[i][0] = c;
        work.in[i][1] = 0;
    }
    CaptureOutput cap;
    cap.start();
    Array transform;
    said(mkplan(work.in, work.out, n, &work.arrays.plan));
    if (work.arrays.plan) said(fftS(run, work.arrays, &transform));
    work.arrays.releaseTransform();
    said(mkinverseplan(work.in, work.out, n, &work.arrays.plan));
    if (work.arrays.plan) said(fft_INV(run, work.arrays, ARRAY_SUFFIX("-fftS"), ARRAY_SUFFIX("-fftS_INV")));
    cap.stop();
    ASSERT_TRUE(transform && work.arrays.plan) << cap.err();
    const Complex* tr = transform.data();

    const Real tol = 64 * epsilon();
    const Real nc = static_cast<Real>(n) * c;
    EXPECT_LE(num(prof::rfabs(tr[0][0] - nc) / nc), num(tol));
    Real off = prof::rfabs(tr[0][1]);
    for (int64_t i = 1; i < n; ++i) off = prof::rfmax(off, prof::rfmax(prof::rfabs(tr[i][0]), prof::rfabs(tr[i][1])));
    EXPECT_LE(num(off / nc), num(tol));

    Array stored;
    ASSERT_TRUE(said(mapfile(ARRAY_SUFFIX("-fftS_INV"), "c", n, &stored)));
    const Complex* back = stored.data();
    Real worst = 0;
    for (int64_t i = 0; i < n; ++i)
        worst = prof::rfmax(worst, prof::rfmax(prof::rfabs(back[i][0] - c), prof::rfabs(back[i][1])));
    EXPECT_LE(num(worst / c), num(tol));
}

namespace {

// u_m and v_m: real values with no pattern the transform could exploit,
// v a thousand times smaller, so that the pair needs its power of two.
Real uValue(int64_t m) { return prof::rsin(static_cast<Real>(m) + RL(0.5)) * static_cast<Real>(m % 7 + 1); }
Real vValue(int64_t m) { return RL(1e-3) / static_cast<Real>(m + 1) - RL(2e-4); }

// x_m = f(m) e^{-i pi m/n} (Twisted) or f(m) (Real).
void fill(Complex* x, int64_t n, Symmetry symmetry, Real (*f)(int64_t))
{
    for (int64_t m = 0; m < n; ++m) {
        if (symmetry == Symmetry::Real) {
            x[m][0] = f(m);
            x[m][1] = 0;
            continue;
        }
        Real sn, cs;
        const Real angle = pi * (static_cast<Real>(m) / static_cast<Real>(n));
        prof::rsincos(angle, &sn, &cs);
        x[m][0] = f(m) * cs;
        x[m][1] = -f(m) * sn;
    }
}

}  // namespace

// The separation stores each member with the exact symmetry of its kind,
// the correction of gains and rotation included: the element at the
// partner p of j is the conjugate of the one at j to the bit, and an
// element that is its own partner is real.  The result scans rely on it
// to visit each conjugate pair of characters once.
TEST(PackedPair, StoresConjugatePartnersExactly)
{
    const Real eps = epsilon();
    PairCorrection k;
    k.gainA = 5 * eps;
    k.gainB = -3 * eps;
    k.rotation = 2 * eps;
    const Real c = 4;
    const MemberCorrection correction(k, c, RL(-2.4140625));
    for (int64_t n : {6, 7}) {
        std::vector<Complex> Z(static_cast<size_t>(n)), A(Z.size()), B(Z.size());
        for (int64_t j = 0; j < n; ++j) {
            Z[static_cast<size_t>(j)][0] = prof::rsin(static_cast<Real>(3 * j + 1));
            Z[static_cast<size_t>(j)][1] = prof::rcos(static_cast<Real>(5 * j + 2));
        }
        for (Symmetry symmetry : {Symmetry::Real, Symmetry::Twisted}) {
            separatePair(Z.data(), A.data(), B.data(), n, symmetry, c, false, &correction);
            for (int64_t j = 0; j < n; ++j) {
                const int64_t p = symmetry == Symmetry::Twisted ? n - 1 - j : (n - j) % n;
                const std::string what = "n = " + std::to_string(n) + ", j = " + std::to_string(j) +
                                         (symmetry == Symmetry::Real ? ", real" : ", twisted");
                for (const std::vector<Complex>* member : {&A, &B}) {
                    const Complex& x = (*member)[static_cast<size_t>(j)];
                    const Complex& y = (*member)[static_cast<size_t>(p)];
                    EXPECT_TRUE(x[0] == y[0] && x[1] == -y[1]) << what;
                    if (p == j) {
                        EXPECT_EQ(x[1], 0) << what;
                    }
                }
            }
        }
    }
}

// One transform for two sequences: the separated pair equals the two
// transforms made one at a time, within the rounding of a transform
// (a few ulps times log n), for both kinds of symmetry and for lengths
// that are odd, even and as short as 1 and 2 (an index that is its own
// partner: 0 always, n/2 for even n and a real pair, (n-1)/2 for odd n
// and a twisted one).
TEST(PackedPair, EqualsTheTwoSeparateTransforms)
{
    ScratchDir dir;
    for (int64_t n : {1, 2, 3, 4, 5, 12, 17, 100, 101}) {
        for (Symmetry symmetry : {Symmetry::Real, Symmetry::Twisted}) {
            {
                const std::string what = "n = " + std::to_string(n) +
                                         (symmetry == Symmetry::Real ? ", real" : ", twisted");
                Work work(n, "pp");
                ASSERT_TRUE(work.in && work.out);
                CaptureOutput cap;
                cap.start();
                Plan plan = nullptr;
                said(mkplan(work.in, work.out, n, &plan));
                cap.stop();
                ASSERT_NE(plan, nullptr) << cap.err();

                // The two transforms one at a time, of the exact members.
                std::vector<Real> exactA(2 * n), exactB(2 * n);
                for (auto [f, keep] : {std::pair{&uValue, &exactA}, std::pair{&vValue, &exactB}}) {
                    fill(work.in, n, symmetry, f);
                    X(execute)(plan);
                    std::memcpy(keep->data(), work.out, sizeof(Complex) * static_cast<size_t>(n));
                }

                // The pair through one transform.
                std::vector<Complex> a(static_cast<size_t>(n));
                fill(a.data(), n, symmetry, uValue);
                fill(work.in, n, symmetry, vValue);
                const Real c = pairScale(
                    expectedMoments(a.data(), work.in, n, 0, false, symmetry == Symmetry::Real));
                packPair(work.in, a.data(), work.in, n, symmetry, c);
                // c b carries 2 to 8 times the power of a (the second member
                // the larger, so that the pair's rotation can be measured).
                Real su = 0, sv = 0;
                for (int64_t m = 0; m < n; ++m) {
                    su += uValue(m) * uValue(m);
                    sv += vValue(m) * vValue(m);
                }
                const double balance = static_cast<double>(c * c * sv / su);
                EXPECT_TRUE(balance >= 2 && balance < 8) << what << ": |c b|^2 / |a|^2 = " << balance;
                X(execute)(plan);
                separatePair(work.out, work.out, work.in, n, symmetry, c);

                const Real logn = static_cast<Real>(std::log2(static_cast<double>(n)) + 1);
                const Real tol = 16 * epsilon() * logn;
                const auto asComplex = [](std::vector<Real>& v) { return reinterpret_cast<const Complex*>(v.data()); };
                EXPECT_LE(num(relativeDifference(work.out, asComplex(exactA), n)), num(tol)) << what << ": first";
                EXPECT_LE(num(relativeDifference(work.in, asComplex(exactB), n)), num(tol)) << what << ": second";
                X(destroy_plan)(plan);
            }
        }
    }
}
