#include "trace/zeroed_block.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

namespace ovl {

namespace {

// Large pages of the kernel's transparent huge page support. A fault on a
// small page costs as much as zeroing a large one, so a grid written over
// megabytes pays far less in large pages; an untouched large page still
// costs nothing.
constexpr std::size_t kLargePage = std::size_t{2} << 20;

}  // namespace

TZeroedBlock::TZeroedBlock(std::size_t bytes) {
    if (bytes < kLargePage) {
        // calloc: fresh heap memory or pages that come zeroed from the system.
        Data_ = std::calloc(bytes == 0 ? 1 : bytes, 1);
        if (!Data_) throw std::bad_alloc();
        return;
    }
    // Whole large pages, on a large page boundary: mapped one page longer,
    // then the ends beyond the aligned part are given back.
    const std::size_t length = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    if (length < bytes || length + kLargePage < length) throw std::bad_alloc();
    void* raw = ::mmap(nullptr, length + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kLargePage - 1) & ~(std::uintptr_t{kLargePage} - 1);
    if (aligned > start) ::munmap(raw, aligned - start);
    if (const std::uintptr_t tail = start + length + kLargePage - (aligned + length); tail > 0)
        ::munmap(reinterpret_cast<void*>(aligned + length), tail);
    Data_ = reinterpret_cast<void*>(aligned);
    MappedBytes_ = length;
    // Only advice: where the kernel has no large page to give, small pages
    // are used as before.
    ::madvise(Data_, length, MADV_HUGEPAGE);
}

TZeroedBlock::~TZeroedBlock() { Release(); }

TZeroedBlock::TZeroedBlock(TZeroedBlock&& other) noexcept
    : Data_(std::exchange(other.Data_, nullptr)), MappedBytes_(std::exchange(other.MappedBytes_, 0)) {}

TZeroedBlock& TZeroedBlock::operator=(TZeroedBlock&& other) noexcept {
    if (this != &other) {
        Release();
        Data_ = std::exchange(other.Data_, nullptr);
        MappedBytes_ = std::exchange(other.MappedBytes_, 0);
    }
    return *this;
}

void TZeroedBlock::Release() noexcept {
    if (!Data_) return;
    if (MappedBytes_ != 0)
        ::munmap(Data_, MappedBytes_);
    else
        std::free(Data_);
    Data_ = nullptr;
    MappedBytes_ = 0;
}

}  // namespace ovl
