#include "storage/arraywriter.h"

#include <omp.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// The buffers of the writers that have ended, kept for the next ones.  A
// run makes some ten writers one after another, and each new buffer of
// 128-512 KiB would be a fresh mapping of the allocator's, every page of
// it faulted in and cleared by the kernel, then unmapped again, a cost
// that shows in the runs of small q.  The pool holds no more buffers than
// were ever in use at once.
struct SparePool {
    std::mutex lock;
    std::vector<ArrayWriter::Buffer> spare;
};

SparePool& sparePool()
{
    static SparePool pool;
    return pool;
}

// The least spare buffer of at least `size` Real, or a new one.
ArrayWriter::Buffer takeBuffer(size_t size)
{
    SparePool& pool = sparePool();
    {
        const std::lock_guard<std::mutex> held(pool.lock);
        auto best = pool.spare.end();
        for (auto it = pool.spare.begin(); it != pool.spare.end(); ++it)
            if (it->size >= size && (best == pool.spare.end() || it->size < best->size)) best = it;
        if (best != pool.spare.end()) {
            ArrayWriter::Buffer found = std::move(*best);
            pool.spare.erase(best);
            return found;
        }
    }
    return {std::unique_ptr<Real[]>(new Real[size]), size};
}

}  // namespace

ArrayWriter::ArrayWriter(int fd, std::string name, int64_t elements)
    : fd_(fd), name_(std::move(name)), elements_(elements)
{
}

ArrayWriter::~ArrayWriter()
{
    SparePool& pool = sparePool();
    const std::lock_guard<std::mutex> held(pool.lock);
    for (auto& entry : buffers_) pool.spare.push_back(std::move(entry.second));
}

Complex* ArrayWriter::buffer()
{
    const int thread = omp_get_thread_num();
    const std::lock_guard<std::mutex> held(lock_);
    auto found = buffers_.find(thread);
    if (found == buffers_.end()) found = buffers_.emplace(thread, takeBuffer(static_cast<size_t>(2 * elements_))).first;
    return reinterpret_cast<Complex*>(found->second.reals.get());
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
    auto at = static_cast<off_t>(static_cast<uint64_t>(first) * sizeof(Complex));
    while (left > 0) {
        const ssize_t done = pwrite(fd_, bytes, left, at);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) {
            int expected = 0;
            error_.compare_exchange_strong(expected, done < 0 ? errno : EIO);
            return;
        }
        bytes += done;
        left -= static_cast<size_t>(done);
        at += done;
    }
}

Status ArrayWriter::status() const
{
    const int error = error_.load();
    if (error == 0) return {};
    return failure("writeArray(): write(%s) failed: %s\n", name_.c_str(), std::strerror(error));
}
