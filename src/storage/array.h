// An array of n Complex that owns its storage.
//
// A run's arrays are the n elements of a sequence, of a transform or of a
// work array.  Where they live is the array's backing:
//   File    a shared mapping of an array file (its descriptor kept open);
//           the file outlives the array, which a later run takes up.
//   Memory  anonymous pages of this process, gone with the array; nothing
//           reaches the disk.
// The stages see the elements alone (data(), elements()); only the code
// that makes an array chooses its backing.  A backing that holds one block
// of a larger array (one rank's share of a distributed one) would add its
// global index range here, and the stages would still see their span.
#pragma once

#include "precision/profile.h"
#include "type/status.h"

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

enum class ArrayBacking { File, Memory };

class Array {
public:
    Array() = default;
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;
    Array(Array&& other) noexcept { take(other); }
    Array& operator=(Array&& other) noexcept;
    ~Array() { (void)release(); }

    // n zero elements of anonymous memory, named for the messages
    // (huge pages are asked for where the kernel gives them).
    static Status inMemory(const std::string& name, int64_t n, Array* made);
    // The mapping of an array file that the storage functions made:
    // released (unmapped, its descriptor closed) with the array.
    static Array ofFile(const std::string& name, Complex* data, int64_t n, int fd);

    Complex* data() const { return data_; }
    int64_t size() const { return n_; }
    std::span<Complex> elements() const { return {data_, static_cast<std::size_t>(n_)}; }
    const std::string& name() const { return name_; }
    int descriptor() const { return fd_; }
    ArrayBacking backing() const { return backing_; }
    explicit operator bool() const { return data_ != nullptr; }

    // The resident pages go: a file's back to the page cache (its elements
    // stay in the file), memory's to the system (its elements are lost and
    // read as zeros).  For an array whose elements are not read again.
    void giveBackPages() const;
    // Unmaps the storage (closing a file's descriptor); an empty array is
    // left.  A failure to unmap is said in the status.
    Status release();

private:
    void take(Array& other) noexcept;

    Complex* data_ = nullptr;
    int64_t n_ = 0;
    int fd_ = -1;
    ArrayBacking backing_ = ArrayBacking::Memory;
    std::string name_;
};

// The two arrays of a pair: the sequences that go through one transform,
// or their two transforms.
struct ArrayPair {
    Array first, second;
};

// Releases every array given (an empty one is left as it is) whatever
// `done` says, and gives the first failure of done and the releases: a
// stage that failed reports its own fault, not a later one of its
// clean-up.
Status releaseAfter(const Status& done, std::initializer_list<Array*> arrays);
