// The huge-page hint for large row buffers and the memory a process may
// use: the one place in core/ that includes platform headers.
#include "core/search/detail/large_buffer.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace molvex::detail {
namespace {

constexpr std::uintptr_t PAGE_BYTES = 4096;

// The whole pages inside [block, block + bytes) are marked for huge pages.
// Only a hint: the kernel may refuse it (or have huge pages switched off),
// and the block then stays in small pages, which is the plain case.
void adviseHugePages(void* block, std::size_t bytes) {
    const auto start =
        (reinterpret_cast<std::uintptr_t>(block) + PAGE_BYTES - 1) & ~(PAGE_BYTES - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(PAGE_BYTES - 1);
    if (end > start)
        ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

class LargeBufferResource final : public std::pmr::memory_resource {
    void* do_allocate(std::size_t bytes, std::size_t alignment) override {
        void* block = alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__
                          ? ::operator new (bytes, std::align_val_t{alignment})
                          : ::operator new(bytes);
        if (bytes >= LARGE_BUFFER_BYTES)
            adviseHugePages(block, bytes);
        return block;
    }
    void do_deallocate(void* block, std::size_t bytes, std::size_t alignment) override {
        if (alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
            ::operator delete (block, bytes, std::align_val_t{alignment});
        else
            ::operator delete(block, bytes);
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
        return this == &other;
    }
};

} // namespace

std::pmr::memory_resource* largeBufferResource() {
    // Never destroyed, so a ResultTable in a static object may outlive
    // every other static without touching a destroyed resource.
    static LargeBufferResource* const resource = new LargeBufferResource;
    return resource;
}

double memoryAvailableBytes() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageBytes = ::sysconf(_SC_PAGESIZE);
    // 4 GiB where the system does not say.
    double bytes = pages > 0 && pageBytes > 0
                       ? static_cast<double>(pages) * static_cast<double>(pageBytes)
                       : 4294967296.0;
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        bytes = std::min(bytes, static_cast<double>(limit.rlim_cur));
    return bytes;
}

} // namespace molvex::detail
