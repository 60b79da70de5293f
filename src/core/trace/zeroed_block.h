// A block of memory that starts out all zero and is only paid for where it
// is written: the tracer's grids, which may run to 64 MB for one scan.
#pragma once

#include <cstddef>

namespace ovl {

class TZeroedBlock {
public:
    TZeroedBlock() = default;
    // Throws std::bad_alloc when the memory cannot be had.
    explicit TZeroedBlock(std::size_t bytes);
    ~TZeroedBlock();
    TZeroedBlock(TZeroedBlock&& other) noexcept;
    TZeroedBlock& operator=(TZeroedBlock&& other) noexcept;
    TZeroedBlock(const TZeroedBlock&) = delete;
    TZeroedBlock& operator=(const TZeroedBlock&) = delete;

    void* Data() const { return Data_; }
    // Whether the block was mapped on its own (large blocks) rather than
    // taken from the heap.
    bool Mapped() const { return MappedBytes_ != 0; }

private:
    void Release() noexcept;
    void* Data_ = nullptr;
    std::size_t MappedBytes_ = 0;
};

}  // namespace ovl
