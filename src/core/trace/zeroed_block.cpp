#include "trace/zeroed_block.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace ovl {

namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

std::size_t MappedLength(std::size_t bytes) { return (bytes + kLargePage - 1) / kLargePage * kLargePage; }

}  // namespace

void* AllocateLargeBlock(std::size_t bytes) {
    if (bytes < kOwnMappingBytes) {
        // calloc: fresh heap memory or pages that come zeroed from the system.
        void* p = std::calloc(bytes == 0 ? 1 : bytes, 1);
        if (!p)
            throw std::bad_alloc();
        return p;
    }
    // Whole large pages, on a large page boundary: mapped one page longer,
    // then the ends beyond the aligned part are given back.
    const std::size_t length = MappedLength(bytes);
    if (length < bytes || length + kLargePage < length)
        throw std::bad_alloc();
    void* raw = ::mmap(nullptr, length + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kLargePage - 1) & ~(std::uintptr_t{kLargePage} - 1);
    if (aligned > start)
        ::munmap(raw, aligned - start);
    if (const std::uintptr_t tail = start + length + kLargePage - (aligned + length); tail > 0)
        ::munmap(reinterpret_cast<void*>(aligned + length), tail);
    void* block = reinterpret_cast<void*>(aligned);
    // Only advice: where the kernel has no large page to give, small pages
    // are used as before.
    ::madvise(block, length, MADV_HUGEPAGE);
    return block;
}

void FreeLargeBlock(void* p, std::size_t bytes) noexcept {
    if (!p)
        return;
    if (bytes < kOwnMappingBytes)
        std::free(p);
    else
        ::munmap(p, MappedLength(bytes));
}

}  // namespace ovl
