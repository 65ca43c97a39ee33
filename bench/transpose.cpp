// The distributed transform's costs on the machines it runs on, for a
// worked plan of a larger run: under mpiexec -np P,
//
//   transpose-<build> n [repeats]
//
// times the transpose alone (the slots' exchange) and the whole transform
// of length n over the P ranks, and on one process SplitTransform of the
// same n with as many threads as one rank has.  Each time is the slowest
// rank's, the least of the repeats.  Prints one line a measure: seconds,
// and for the transpose the bytes each rank sends and the rate of all
// ranks together.
#include "distributed/distributedsplit.h"
#include "fft/splittransform.h"

#include <omp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// n Complex from FFTW's allocator, every element written.
struct Share {
    explicit Share(int64_t n) : data(static_cast<Complex*>(X(malloc)(sizeof(Complex) * static_cast<size_t>(n))))
    {
        if (data)
            for (int64_t i = 0; i < n; ++i) data[i][0] = data[i][1] = static_cast<Real>(static_cast<double>(i % 1009) / 1009);
    }
    ~Share() { X(free)(data); }
    Complex* data;
};

template <class Step>
double slowest(const Communicator& comm, int repeats, Step step)
{
    double best = 1e300;
    for (int k = 0; k < repeats; ++k) {
        MPI_Barrier(comm.comm());
        const double start = MPI_Wtime();
        step();
        double mine = MPI_Wtime() - start, all = 0;
        MPI_Allreduce(&mine, &all, 1, MPI_DOUBLE, MPI_MAX, comm.comm());
        best = std::min(best, all);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    MpiSession session(&argc, &argv);
    if (argc < 2) {
        std::fputs("usage: transpose-<build> n [repeats]\n", stderr);
        return 1;
    }
    const int64_t n = std::atoll(argv[1]);
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 3;
    Communicator comm(MPI_COMM_WORLD);
    const int P = comm.size(), r = comm.rank();
    std::unique_ptr<DistributedSplitTransform> t;
    if (Status s = DistributedSplitTransform::make(comm, n, omp_get_max_threads(), &t); !s) {
        std::fputs(s.message().c_str(), stderr);
        return 1;
    }
    Share share(t->shareElements());
    if (!share.data) comm.abortAll("no memory for the share\n");

    // The transpose alone: the exchange of the slots, both ways counted once.
    std::unique_ptr<SlotExchange> x;
    if (Status s = SlotExchange::make(comm, t->shareElements() / P, &x); !s) comm.abortAll(s.message().c_str());
    std::vector<int64_t> sent(static_cast<size_t>(P)), received(static_cast<size_t>(P));
    int64_t bytes = 0;
    for (int s = 0; s < P; ++s) {
        sent[static_cast<size_t>(s)] = t->rows().size(s) * t->columns().size(r);
        received[static_cast<size_t>(s)] = t->rows().size(r) * t->columns().size(s);
        if (s != r) bytes += sent[static_cast<size_t>(s)] * static_cast<int64_t>(sizeof(Complex));
    }
    int64_t allBytes = 0;
    MPI_Allreduce(&bytes, &allBytes, 1, MPI_INT64_T, MPI_SUM, comm.comm());
    const double exchange = slowest(comm, repeats, [&] { (void)x->exchange(share.data, sent.data(), received.data(), {}); });
    const double whole = slowest(comm, repeats, [&] { (void)t->execute(share.data); });

    // One process, the same threads as one rank.
    double alone = 0;
    if (r == 0 && P == 1) {
        std::unique_ptr<SplitTransform> split;
        Share in(n), out(n);
        if (SplitTransform::make(n, omp_get_max_threads(), &split) && in.data && out.data) {
            alone = 1e300;
            for (int k = 0; k < repeats; ++k) {
                const double start = MPI_Wtime();
                split->execute(in.data, out.data);
                alone = std::min(alone, MPI_Wtime() - start);
            }
        }
    }
    if (r == 0) {
        std::printf("n %lld = %lld x %lld, %d ranks of %d threads\n", static_cast<long long>(n),
                    static_cast<long long>(t->n1()), static_cast<long long>(t->n2()), P, omp_get_max_threads());
        std::printf("share %.1f MB a rank\n", 1e-6 * static_cast<double>(t->shareElements()) * sizeof(Complex));
        std::printf("transpose %.4f s, %.1f MB sent by rank 0, %.2f GB/s all ranks\n", exchange, 1e-6 * static_cast<double>(bytes),
                    exchange > 0 ? 1e-9 * static_cast<double>(allBytes) / exchange : 0.0);
        std::printf("transform over the ranks %.4f s\n", whole);
        if (alone > 0) std::printf("transform on one process %.4f s\n", alone);
    }
    return 0;
}
