/*
 * Moves, makes and frees the storage behind an Array. A non-null data_ marks ownership: take() and
 * release() both clear it, so each mapping is given up once. The backing recorded when the array
 * is made decides how release() unmaps it.
 */
#include "storage/array.h"

#include "storage/mmap.h"
#include "type/type.h"

#include <cerrno>
#include <cstring>
#include <sys/mman.h>

Array& Array::operator=(Array&& other) noexcept
{
    if (this != &other) {
        (void)release();
        take(other);
    }
    return *this;
}

// Overwrites the fields without unmapping anything, so this array must own nothing by now: the
// move constructor starts from the empty defaults, and move assignment calls release() first.
void Array::take(Array& other) noexcept
{
    data_ = other.data_;
    n_ = other.n_;
    fd_ = other.fd_;
    backing_ = other.backing_;
    name_ = std::move(other.name_);
    other.data_ = nullptr;
    other.n_ = 0;
    other.fd_ = -1;
}

Status Array::inMemory(const std::string& name, int64_t n, Array* made)
{
    (void)made->release();
    // mmap() refuses a length of zero, so n = 0 still maps one element; release() must compute the
    // same length.
    const std::size_t bytes = sizeof(Complex) * static_cast<std::size_t>(n > 0 ? n : 1);
    // Private anonymous pages are zero until written and count only once
    // touched; MAP_NORESERVE leaves the up-front check of the run (not the
    // kernel's overcommit heuristic) to say whether they fit.
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED)
        return failure("Array::inMemory(): no memory for %s (%zu bytes): %s. Giving up\n", name.c_str(), bytes,
                       std::strerror(errno));
#ifdef MADV_HUGEPAGE
    // Fewer page-table walks in the transforms' strided passes; only
    // advice, refused where transparent huge pages are off.
    (void)madvise(p, bytes, MADV_HUGEPAGE);
#endif
    made->data_ = static_cast<Complex*>(p);
    made->n_ = n;
    made->fd_ = -1;
    made->backing_ = ArrayBacking::Memory;
    made->name_ = name;
    return {};
}

Array Array::ofFile(const std::string& name, Complex* data, int64_t n, int fd)
{
    Array a;
    a.data_ = data;
    a.n_ = n;
    a.fd_ = fd;
    a.backing_ = ArrayBacking::File;
    a.name_ = name;
    return a;
}

void Array::giveBackPages() const
{
    if (data_) releasePages(data_, static_cast<uint64_t>(n_), sizeof(Complex));
}

Status Array::release()
{
    if (!data_) return {};
    // The fields are emptied before the unmapping, so after a failure the destructor finds null
    // and does not unmap the same range again.
    Complex* data = data_;
    const int64_t n = n_;
    data_ = nullptr;
    n_ = 0;
    if (backing_ == ArrayBacking::File) {
        const int fd = fd_;
        fd_ = -1;
        return unmap_File2Array(data, static_cast<uint64_t>(n), fd);
    }
    if (munmap(data, sizeof(Complex) * static_cast<std::size_t>(n > 0 ? n : 1)) != 0)
        return failure("Array::release(): munmap() of %s failed: %s\n", name_.c_str(), std::strerror(errno));
    return {};
}

Status releaseAfter(const Status& done, std::initializer_list<Array*> arrays)
{
    Status first = done;
    for (Array* a : arrays) {
        const Status released = a->release();
        // A Status tests true on success, so first is replaced only until something fails, while
        // the loop still releases the rest.
        if (first) first = released;
    }
    return first;
}
