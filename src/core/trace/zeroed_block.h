// Memory for the tracer's large buffers (grey images and grids, up to 64 MB
// for one scan). It starts out all zero and is only paid for where it is
// written. Blocks of kOwnMappingBytes and more get a mapping of their own in
// the kernel's large pages where it has them: a fault on a small page costs
// about as much as zeroing a whole large one, so a buffer written over
// megabytes pays far less that way, and an untouched large page still costs
// nothing. Smaller blocks come from the heap.
#pragma once

#include <cstddef>
#include <new>

namespace ovl {

inline constexpr std::size_t kOwnMappingBytes = std::size_t{512} << 10;

// bytes zeroed bytes; throws std::bad_alloc. FreeLargeBlock must be given
// the same size.
void* AllocateLargeBlock(std::size_t bytes);
void FreeLargeBlock(void* p, std::size_t bytes) noexcept;

// For containers of the large buffers.
template <class T>
struct TLargeBlockAllocator {
    using value_type = T;
    TLargeBlockAllocator() = default;
    template <class U>
    TLargeBlockAllocator(const TLargeBlockAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T*>(AllocateLargeBlock(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { FreeLargeBlock(p, n * sizeof(T)); }
    template <class U>
    friend bool operator==(const TLargeBlockAllocator&, const TLargeBlockAllocator<U>&) noexcept {
        return true;
    }
};

// One zeroed block, owned.
class TZeroedBlock {
public:
    TZeroedBlock() = default;
    explicit TZeroedBlock(std::size_t bytes) : Data_(AllocateLargeBlock(bytes)), Bytes_(bytes) {}
    ~TZeroedBlock() { FreeLargeBlock(Data_, Bytes_); }
    TZeroedBlock(TZeroedBlock&& other) noexcept : Data_(other.Data_), Bytes_(other.Bytes_) {
        other.Data_ = nullptr;
        other.Bytes_ = 0;
    }
    TZeroedBlock& operator=(TZeroedBlock&& other) noexcept {
        if (this != &other) {
            FreeLargeBlock(Data_, Bytes_);
            Data_ = other.Data_;
            Bytes_ = other.Bytes_;
            other.Data_ = nullptr;
            other.Bytes_ = 0;
        }
        return *this;
    }
    TZeroedBlock(const TZeroedBlock&) = delete;
    TZeroedBlock& operator=(const TZeroedBlock&) = delete;

    void* Data() const { return Data_; }
    // Whether the block has a mapping of its own rather than heap memory.
    bool Mapped() const { return Bytes_ >= kOwnMappingBytes; }

private:
    void* Data_ = nullptr;
    std::size_t Bytes_ = 0;
};

}  // namespace ovl
