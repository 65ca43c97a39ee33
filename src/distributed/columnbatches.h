// The first round of a split transform spread over ranks: a rank's
// columns j2 of length n1, transformed in batches of w neighbours and
// twiddled where they lie.
//
// The batches start at multiples of w counted from the rank's first
// column, which its block (Blocks with unit w) puts on a multiple of w:
// so each batch is the one process's batch, through FFTW's plan of the
// same width, whose last bits differ from one column at a time (with the
// column blocks cut anywhere, over a thousand elements of 17 x 289 came
// out different on 3 ranks).  Then each column takes its twiddles
// w_n^(j2 k1).
#pragma once

#include "distributed/communicator.h"
#include "fft/shorttransform.h"
#include "fft/splittwiddles.h"
#include "precision/profile.h"
#include "type/status.h"

#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <vector>

// The columns first .. first + count - 1 (of n1 elements each), a batch
// of w on each thread at a time: load(i, column) fills column (n1
// elements) with the rank's column number i (global first + i), and
// store(i, column) puts its transform back.  Each thread's buffer holds
// w gathered columns, then w transformed, and the short transform's
// scratch from scratchAt on.
template <class Load, class Store>
void transformColumnBatches(const ShortTransform& transform, const SplitTwiddles& twiddles, int64_t n1, int64_t w,
                            int64_t first, int64_t count, const std::vector<Complex*>& buffers, int64_t scratchAt,
                            Load load, Store store)
{
#pragma omp parallel num_threads(static_cast<int>(buffers.size()))
    {
        Complex* const gathered = buffers[static_cast<size_t>(omp_get_thread_num())];
        Complex* const transformed = gathered + w * n1;
        Complex* const scratch = gathered + scratchAt;
#pragma omp for schedule(dynamic, 1)
        for (int64_t f = 0; f < count; f += w) {
            const int64_t m = std::min(w, count - f);
            for (int64_t i = 0; i < m; ++i) load(f + i, gathered + i * n1);
            transform.executeMany(gathered, transformed, m, scratch);
            for (int64_t i = 0; i < m; ++i) twiddles.applyToColumn(first + f + i, n1, transformed + i * n1);
            for (int64_t i = 0; i < m; ++i) store(f + i, transformed + i * n1);
        }
    }
}

// The threads' buffers (those of the batches above, and of the rows),
// `elements` each, one per thread: on a failure, which names this rank,
// those made so far stay in *buffers for their owner to free.  And their
// release.
inline Status makeThreadBuffers(const Communicator& comm, int threads, int64_t elements, std::vector<Complex*>* buffers)
{
    for (int k = 0; k < threads; ++k) {
        auto* b = static_cast<Complex*>(X(malloc)(sizeof(Complex) * static_cast<size_t>(elements)));
        if (!b) return failure("rank %d of %d: no memory for the transform's buffers\n", comm.rank(), comm.size());
        buffers->push_back(b);
    }
    return {};
}
inline void freeThreadBuffers(std::vector<Complex*>* buffers)
{
    for (Complex* b : *buffers) X(free)(b);
    buffers->clear();
}
