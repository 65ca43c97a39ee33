// The FFT work arrays, plans with their wisdom files, and transform steps.
#pragma once

#include "fft/paircorrection.h"
#include "fft/splittransform.h"
#include "storage/arraywriter.h"
#include "precision/profile.h"
#include "type/status.h"

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

// The work arrays: n Complex over the new, empty file basename + "-IN",
// "-OUT" or "-INVERSE" (the last one no stage uses), in *array.
Status mkfftin(int64_t n, const char* basename, int* fd, Complex** array);
Status mkfftout(int64_t n, const char* basename, int* fd, Complex** array);
Status mkfftinverse(int64_t n, const char* basename, int* fd, Complex** array);
// The forward and the inverse plan from fftin to fftout, in *plan.
Status mkplan(Complex* fftin, Complex* fftout, int64_t n, Plan* plan);
Status mkinverseplan(Complex* fftin, Complex* fftout, int64_t n, Plan* plan);

// The forward transform split in two rounds (splittransform.h), for an n
// that has such a split, in *split: its short plans go through the forward
// wisdom file, and its lines are those of mkplan.
Status mksplit(int64_t n, std::unique_ptr<SplitTransform>* split);

// The forward plan made on a thread of its own while the run goes on: a
// run with several threads makes its odd sequences meanwhile (the plan of
// n = 5000009 takes 0.6 s in the extended build and 6 s in binary128, on
// one thread).  Its lines ("*** Reading ...", the plan's time) are printed
// when it is taken, before the first transform.
class PendingPlan {
public:
    PendingPlan() = default;
    PendingPlan(const PendingPlan&) = delete;
    PendingPlan& operator=(const PendingPlan&) = delete;
    ~PendingPlan();
    void start(Complex* fftin, Complex* fftout, int64_t n);
    // Waits for the plan and prints its lines; *plan is left alone when
    // none was started.
    Status take(Plan* plan);
    // Waits for a plan that is no longer wanted and destroys it, silently.
    void discard();

private:
    std::thread thread_;
    bool started_ = false;
    Status status_;
    Plan plan_ = nullptr;
    std::string said_;
    double start_ = 0, end_ = 0;
};

// Forward steps: execute plan (split, when it is not nullptr), save
// fftout as basename + the step's suffix and give its read-only mapping in
// *transform (nullptr without basename).
Status fftLGodd(Complex* fftin, Complex* fftout, Plan plan, int64_t n, const char* basename, int* fd,
                Complex** transform, const SplitTransform* split = nullptr);
Status fftAK(Complex* fftin, Complex* fftout, Plan plan, int64_t n, const char* basename, int* fd,
             Complex** transform, const SplitTransform* split = nullptr);
Status fftS(Complex* fftin, Complex* fftout, Plan plan, int64_t n, const char* basename, int* fd,
            Complex** transform, const SplitTransform* split = nullptr);
Status fftLGeven(Complex* fftin, Complex* fftout, Plan plan, int64_t n, const char* basename, int* fd,
                 Complex** transform, const SplitTransform* split = nullptr);

// Two sequences through one transform.  Both members of a pair share a
// symmetry that makes the transform of a real sequence recoverable from the
// transform of a complex one: a real sequence (the even pair) has
// X[(n-j) mod n] = conj X[j], a real sequence times e^{-i pi m/n} (the odd
// pair) has X[n-1-j] = conj X[j].  The pair a, b goes through the
// transform as z = (a - shift b) + i c b, with c a power of two that gives
// c b 1.4 to 2.8 times the 2-norm of a - shift b, and the two transforms
// are separated afterwards (fftPair then takes out the transform's gains
// and rotation, paircorrection.h, and adds shift B back).
enum class Symmetry { Real, Twisted };

// The power of two c for the pair whose exact moments are members
// (expectedMoments): c^2 |b|^2 is 2 to 8 times |a - shift b|^2.
Real pairScale(const PairMoments& members);
// z = (a - shift b) + i c b, written over z (which may be b itself).  Each
// member is first brought exactly into its form: its real part (Real), or
// its real factor times the exact twiddle (Twisted).  releaseMembers: a
// and b are mappings that are not read again, whose pages go back as they
// are packed.
// into: z is a file, filled by this writer (with buffers of pairStretch
// elements) instead of through the mapping z.
inline constexpr int64_t pairStretch = 4096;
void packPair(Complex* z, const Complex* a, const Complex* b, int64_t n, Symmetry symmetry, Real c, Real shift = 0,
              bool releaseMembers = false, ArrayWriter* into = nullptr);
// Z, the transform of z, separated into the transform A of a and B of b
// (A may be Z itself).  Both come out with the exact symmetry of their
// kind.  releaseZ: Z is a shared mapping that is not read again, whose
// pages go back to the page cache as the pass reads them.
// correction: applied to each pair of elements as it is separated (the
// element at the smaller index; its partner is stored as its conjugate).
// writers: A and B are new files, filled by these (each with buffers of
// separationBuffer elements) instead of through the mappings A and B.
struct MemberWriters {
    ArrayWriter* a;
    ArrayWriter* b;
};
inline constexpr int64_t separationBuffer = 2 * pairStretch;
void separatePair(const Complex* Z, Complex* A, Complex* B, int64_t n, Symmetry symmetry, Real c,
                  bool releaseZ = false, const MemberCorrection* correction = nullptr,
                  const MemberWriters* writers = nullptr);
// The three moments of the members that separatePair gives from Z, before
// any correction (over j >= 1 for withoutMean), read from Z alone.
PairMoments separatedMoments(const Complex* Z, int64_t n, Symmetry symmetry, Real c, bool withoutMean);

// The forward transforms of a pair (packPair into fftin, the plan,
// separatePair) with their steps' timing lines: the packed transform under
// the first member's label, the separation under the second's.  With a
// base name the two transforms are separated straight into their files,
// whose read-only mappings come back in *first and *second; without one
// they are left in fftout (first) and fftin (second).  The sequences'
// pages (file mappings) are given back to the page cache once packed, the
// work arrays' once read.
enum class Pair { Odd, Even };
// The transform is split's when split is not nullptr, plan's otherwise.
// fdIn: fftin's file, which the packing fills by write calls on one
// thread (mmap/arraywriter.h).
Status fftPair(Pair pair, Complex* fftin, int fdIn, Complex* fftout, Plan plan, const SplitTransform* split,
               int64_t n, const Complex* firstSequence, const Complex* secondSequence, const char* basename,
               Complex** first, int* fdFirst, Complex** second, int* fdSecond);

// Inverse step: loads basename+source divided by n into fftin, executes
// the inverse plan and writes fftout to basename+result.
Status fft_INV(Complex* fftin, Complex* fftout, Plan plan, int64_t n, const char* basename, const char* source,
               const char* result, int* fd);
