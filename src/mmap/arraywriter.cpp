/*
 * Fills an array file with positioned writes from one buffer per OpenMP thread. A thread fills
 * what buffer() gives it and passes that to write(), which places it by element index, so blocks
 * may come in any order. The first error stays in error_, makes later writes return at once, and
 * surfaces only through status().
 */
#include "mmap/arraywriter.h"

#include <omp.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

bool fillByWrites() { return omp_get_max_threads() == 1; }

// Buffers are counted once, here; a later team must not be larger, since buffer() indexes by
// thread number.
ArrayWriter::ArrayWriter(int fd, std::string name, int64_t elements)
    : fd_(fd), name_(std::move(name)),
      buffers_(static_cast<size_t>(omp_get_max_threads()), std::vector<Real>(static_cast<size_t>(2 * elements)))
{
}

Complex* ArrayWriter::buffer()
{
    return reinterpret_cast<Complex*>(buffers_[static_cast<size_t>(omp_get_thread_num())].data());
}

void ArrayWriter::write(Complex* from, int64_t first, int64_t count)
{
    if (error_.load(std::memory_order_relaxed) != 0 || count <= 0) return;
    if constexpr (prof::slotValueBytes < sizeof(Real)) {
        // The buffer is the caller's own: its slots' spare bytes are cleared
        // in place (the extended build's), so that the file's bytes are the
        // values' alone.
        auto* slot = reinterpret_cast<unsigned char*>(from);
        for (int64_t k = 0; k < 2 * count; ++k, slot += sizeof(Real))
            std::memset(slot + prof::slotValueBytes, 0, sizeof(Real) - prof::slotValueBytes);
    }
    const char* bytes = reinterpret_cast<const char*>(from);
    auto left = static_cast<size_t>(count) * sizeof(Complex);
    // With 32-byte elements, first = 64 starts at byte 2048.
    auto at = static_cast<off_t>(static_cast<uint64_t>(first) * sizeof(Complex));
    while (left > 0) {
        const ssize_t done = pwrite(fd_, bytes, left, at);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) {
            int expected = 0;
            // Only the first failure replaces the 0; a zero-byte write sets no errno, hence EIO.
            error_.compare_exchange_strong(expected, done < 0 ? errno : EIO);
            return;
        }
        bytes += done;
        left -= static_cast<size_t>(done);
        at += done;
    }
}

// Final only after all writing threads have finished.
Status ArrayWriter::status() const
{
    const int error = error_.load();
    if (error == 0) return {};
    return failure("writeArray(): write(%s) failed: %s\n", name_.c_str(), std::strerror(error));
}
