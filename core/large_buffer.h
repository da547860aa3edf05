// An allocator for the search's large row buffers: blocks of 16 MiB and more
// are marked for transparent huge pages, so that filling a million rows does
// not spend its time faulting in small pages. Memory still comes from and
// returns to the ordinary allocator, which recycles it between searches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include <sys/mman.h>

namespace molvex {

template <class T> struct LargeBufferAllocator {
    using value_type = T;
    static constexpr std::size_t LARGE_BYTES = std::size_t{16} << 20;
    static constexpr std::uintptr_t PAGE_BYTES = 4096;

    LargeBufferAllocator() = default;
    template <class U> LargeBufferAllocator(const LargeBufferAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        T* block = std::allocator<T>{}.allocate(n);
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= LARGE_BYTES) {
            // The whole pages inside the block; a hint, refused is fine.
            const auto start = (reinterpret_cast<std::uintptr_t>(block) + PAGE_BYTES - 1) & ~(PAGE_BYTES - 1);
            const auto end = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(PAGE_BYTES - 1);
            if (end > start)
                ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
        }
        return block;
    }
    void deallocate(T* block, std::size_t n) noexcept { std::allocator<T>{}.deallocate(block, n); }
    template <class U> bool operator==(const LargeBufferAllocator<U>&) const noexcept { return true; }
};

} // namespace molvex
