#include "sequences/sequences.h"

#include "storage/array.h"
#include "storage/runconfig.h"
#include "type/type.h"

#include "support/precision.h"
#include "support/scratch.h"
#include "support/status.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Spacing of Real at 1: 2^-112 (binary128) or 2^-63 (x87 extended).
Real epsilon() { return prof::epsilon; }

double num(Real x) { return static_cast<double>(x); }

const int bits = runBits;

struct Maker {
    const char* name;
    const char* timeLabel;
    const char* suffix;
    Status (*make)(const RunConfig&, Array*);
};

const Maker lgodd{"LGodd", "LNGammaOdd computation\n", ARRAY_SUFFIX("-LGodd"), mkLGodd};
const Maker ak{"AK", "AK computation\n", ARRAY_SUFFIX("-ak"), mkAK};
const Maker sseq{"S", "S computation\n", ARRAY_SUFFIX("-S"), mkS};
const Maker lgeven{"LGeven", "mkLGeven\n", ARRAY_SUFFIX("-LGeven"), mkLGeven};
const Maker* const makers[] = {&lgodd, &ak, &sseq, &lgeven};

// A Complex element as a copyable value (same layout: re, then im).
struct Element {
    Real re, im;
};
static_assert(sizeof(Element) == sizeof(Complex));

struct Filled {
    std::vector<Element> elements;
    std::string out;
};

// The run of these tests at q, g (n = (q-1)/2), its arrays in memory or
// in files under the base name "run".
RunConfig runAt(int64_t q, int64_t g, ArrayMode arrays)
{
    RunConfig run(q, g, bits, "run", "");
    run.arrays = arrays;
    return run;
}

// Runs a maker into memory; hands back its n elements (by value: an x87
// element's six bytes of padding are no part of it) and the standard
// output.
Filled fill(const Maker& maker, int64_t q, int64_t g)
{
    CaptureOutput cap;
    cap.start();
    Array made;
    const bool ok = said(maker.make(runAt(q, g, ArrayMode::Memory), &made));
    cap.stop();
    EXPECT_TRUE(ok && made) << maker.name << cap.err();
    EXPECT_EQ(made.backing(), ArrayBacking::Memory) << maker.name;
    std::vector<Element> v(static_cast<std::size_t>(made.size()));
    for (std::size_t m = 0; m < v.size(); ++m) v[m] = Element{made.data()[m][0], made.data()[m][1]};
    return {v, cap.out()};
}

void expectNear(Real got, Real want, Real tol, const std::string& what)
{
    const Real scale = prof::rfabs(want) > 1 ? prof::rfabs(want) : RL(1.0);
    EXPECT_LE(num(prof::rfabs(got - want)), num(tol * scale))
        << what << ": got " << num(got) << ", want " << num(want);
}

}  // namespace

// Reference values from mpmath at 40 digits (Debian python3-mpmath), for
// x = e/q with e = g^m mod q computed by Python's pow:
//   t = exp(-1j*pi*m/n)
//   LGodd  = (loggamma(x) - loggamma(1-x)) * t
//   AK     = (2*x - 1) * t
//   S      = 2*zeta(0,1,2) - zeta(0,x,2) - zeta(0,1-x,2)
//   LGeven = -log(sin(pi*x))
// q = 1009, g = 11 (its least primitive root, PARI/GP znprimroot) reaches
// m = n - 1, where the twiddle angle is the sum of 503 additions of pi/n.
TEST(Sequences, MatchIndependentValues)
{
    const struct {
        int64_t q, g, m;
        Real lgoddRe, lgoddIm, akRe, akIm, s, lgeven;
    } cases[] = {
        {7, 3, 0, RL(1.77862999435608092540457092021260885), 0,
         RL(-0.714285714285714285714285714285714286), 0, RL(-3.8162502476608749794897903736961241),
         RL(0.834978662986190573363914547124474552)},
        {7, 3, 1, RL(0.141285003359193552746205372149968123), RL(-0.244712804165662734230256274100853167),
         RL(-0.0714285714285714285714285714285714286), RL(0.123717914826348378109103310107562312),
         RL(-1.05369146872202504914918877061086527), RL(0.0253917469414778608050331623496067667)},
        {7, 3, 2, RL(-0.451698526839732072649194317815158224), RL(-0.782364798190430131534741007850721059),
         RL(0.214285714285714285714285714285714286), RL(0.371153744479045134327309930322686936),
         RL(-1.69857022872842183651242111960439459), RL(0.246116057224510841530072283178858521)},
        {3, 2, 0, RL(0.682270371780243500511311219605950356), 0,
         RL(-0.333333333333333333333333333333333333), 0, RL(-1.39012410119227624756012155423981689),
         RL(0.143841036225890463719609502996913716)},
        {1009, 11, 1, RL(4.50614569090314860907924832022855975), RL(-0.0280886062457383595896407481009764743),
         RL(-0.978177230409740547473090250018560459), RL(0.00609736944790599037491506890109468688),
         RL(-20.419900085052099383063780257387813), RL(3.37428537149838063811124444640763009)},
        {1009, 11, 252, RL(2.86099417480751427045609616908963575e-44), RL(-0.13841072720673879232006767712517789),
         RL(-1.45450227747942831000126869837853714e-44), RL(0.0703666997026759167492566897918731417),
         RL(-1.0010289988107160868413729840564002), RL(0.00612111340272395560018937021667404233)},
        {1009, 11, 503, RL(0.549972407195160936425231601708718843), RL(0.00342819772181613280449378315232219855),
         RL(-0.272541781522470770572542876144988983), RL(-0.00169886180159488080354776489138909716),
         RL(-1.24754491241943254900547216843651256), RL(0.0945859449267464006954491725451200106)},
    };
    const Real eps = epsilon();
    for (const auto& c : cases) {
        const int64_t n = (c.q - 1) / 2;
        // A few units in the last place per function evaluation, and up to
        // one unit of pi per addition of the accumulated twiddle angle.
        const Real tol = (64 + 2 * n) * eps;
        const std::string at = "q=" + std::to_string(c.q) + " m=" + std::to_string(c.m);
        const auto o = fill(lgodd, c.q, c.g);
        const auto a = fill(ak, c.q, c.g);
        const auto s = fill(sseq, c.q, c.g);
        const auto e = fill(lgeven, c.q, c.g);
        const auto m = static_cast<std::size_t>(c.m);
        expectNear(o.elements[m].re, c.lgoddRe, tol, "LGodd re " + at);
        expectNear(o.elements[m].im, c.lgoddIm, tol, "LGodd im " + at);
        expectNear(a.elements[m].re, c.akRe, tol, "AK re " + at);
        expectNear(a.elements[m].im, c.akIm, tol, "AK im " + at);
        expectNear(s.elements[m].re, c.s, tol, "S " + at);
        expectNear(e.elements[m].re, c.lgeven, tol, "LGeven " + at);
        // The even sequences are real; the first twiddle factor is exactly 1.
        EXPECT_TRUE(s.elements[m].im == 0 && e.elements[m].im == 0) << at;
        if (c.m == 0) {
            EXPECT_TRUE(o.elements[0].im == 0 && a.elements[0].im == 0) << at;
        }
    }
}

// The AK elements of q = 7, g = 3 (residues 1, 3, 2, twiddles e^{-i pi m/3})
// in closed form: (-5/7, 0), (-1/14, sqrt3/14), (3/14, 3 sqrt3/14).
TEST(Sequences, AKWithinRoundingOfItsClosedForm)
{
    const Real r3 = prof::rsqrt(RL(3.0));
    const Real want[3][2] = {{RL(-5.0) / 7, 0}, {RL(-1.0) / 14, r3 / 14}, {RL(3.0) / 14, 3 * r3 / 14}};
    const auto a = fill(ak, 7, 3);
    const Real tol = 4 * epsilon();
    for (int m = 0; m < 3; ++m)
        for (int k = 0; k < 2; ++k)
            expectNear(k ? a.elements[m].im : a.elements[m].re, want[m][k], tol, "AK[" + std::to_string(m) + "][" + std::to_string(k) + "]");
}

// Signs over a longer walk: S(x) < 0 and -log sin(pi x) >= 0 on (0, 1).
TEST(Sequences, EvenSequencesKeepTheirSigns)
{
    const auto s = fill(sseq, 1009, 11);
    const auto e = fill(lgeven, 1009, 11);
    for (std::size_t m = 0; m < 504; ++m) {
        EXPECT_TRUE(s.elements[m].re < 0) << m;
        EXPECT_TRUE(e.elements[m].re >= 0) << m;
    }
}

// In memory a maker makes no file and reports its time; an empty walk
// (n = 0) still reports.
TEST(Sequences, InMemoryNothingIsSaved)
{
    ScratchDir dir;
    for (const Maker* maker : makers) {
        for (int64_t q : {int64_t{7}, int64_t{2}}) {
            const auto f = fill(*maker, q, q == 7 ? 3 : 1);
            EXPECT_EQ(f.elements.size(), static_cast<std::size_t>((q - 1) / 2)) << maker->name;
            EXPECT_NE(f.out.find(maker->timeLabel), std::string::npos) << maker->name << " q=" << q << ": " << f.out;
            EXPECT_EQ(f.out.find(maker->suffix), std::string::npos) << maker->name;
        }
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// In files the array is made straight into basename + suffix, whose
// read-only mapping comes back holding the elements that the maker gives
// in memory.
TEST(Sequences, SavedCopyIsMappedBack)
{
    ScratchDir dir;
    for (const Maker* maker : makers) {
        const Filled want = fill(*maker, 7, 3);
        CaptureOutput cap;
        cap.start();
        Array mapped;
        said(maker->make(runAt(7, 3, ArrayMode::Files), &mapped));
        cap.stop();
        const std::string file = std::string("run") + maker->suffix;
        ASSERT_TRUE(mapped) << maker->name << cap.err();
        EXPECT_EQ(mapped.backing(), ArrayBacking::File);
        EXPECT_EQ(mapped.name(), file);
        EXPECT_GE(mapped.descriptor(), 0);
        // The file is the mapping, and the mapping holds the elements (by
        // value: an x87 element's six bytes of padding are no part of it).
        EXPECT_EQ(readFile(file), std::string(reinterpret_cast<const char*>(mapped.data()), 3 * sizeof(Complex)))
            << file;
        for (std::size_t m = 0; m < 3; ++m)
            EXPECT_TRUE(mapped.data()[m][0] == want.elements[m].re && mapped.data()[m][1] == want.elements[m].im)
                << file << " element " << m;
        // The timing line of the maker comes before the one of the file.
        const auto label = cap.out().find(maker->timeLabel);
        EXPECT_NE(label, std::string::npos) << cap.out();
        EXPECT_LT(label, cap.out().find(file + "\n")) << cap.out();
        EXPECT_TRUE(mapped.release().ok());
    }
}
