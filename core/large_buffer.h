// An allocator for the search's large row buffers: blocks of 16 MiB and more
// come straight from the system, asking for transparent huge pages, so that
// filling a million rows does not spend its time faulting in small pages.
#pragma once

#include <cstddef>
#include <memory>
#include <new>

#include <sys/mman.h>

namespace molvex {

template <class T> struct LargeBufferAllocator {
    using value_type = T;
    static constexpr std::size_t LARGE_BYTES = std::size_t{16} << 20;

    LargeBufferAllocator() = default;
    template <class U> LargeBufferAllocator(const LargeBufferAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < LARGE_BYTES)
            return std::allocator<T>{}.allocate(n);
        void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED)
            throw std::bad_alloc();
        ::madvise(block, bytes, MADV_HUGEPAGE); // a hint: refused is fine
        return static_cast<T*>(block);
    }
    void deallocate(T* block, std::size_t n) noexcept {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < LARGE_BYTES)
            std::allocator<T>{}.deallocate(block, n);
        else
            ::munmap(block, bytes);
    }
    template <class U> bool operator==(const LargeBufferAllocator<U>&) const noexcept { return true; }
};

} // namespace molvex
