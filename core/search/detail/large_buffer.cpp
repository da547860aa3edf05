// The huge-page hint for large row buffers and the memory a process may
// use: the one place in core/ that includes platform headers.
#include "core/search/detail/large_buffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <new>
#include <optional>
#include <string>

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

namespace {

// The number in a control group's limit file ("max" or no file: none).
std::optional<double> limitIn(const std::string& path) {
    std::ifstream file(path);
    std::string word;
    if (!(file >> word) || word.empty() || word == "max")
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    if (end == word.c_str() || !(value > 0))
        return std::nullopt;
    return value;
}

// The lowest memory limit of the control groups this process is in, and of
// their parents: cgroup v2's memory.max and v1's memory.limit_in_bytes
// (whose "none" is a huge number, larger than any machine's memory). The
// group's path from /proc/self/cgroup is looked up under the usual mount
// points, and the mount point's own file too, which is the process's group
// where a container shows it as the root.
std::optional<double> controlGroupLimitBytes() {
    std::ifstream groups("/proc/self/cgroup");
    std::optional<double> lowest;
    auto take = [&](const std::string& root, std::string path, const char* file) {
        for (;;) {
            if (const std::optional<double> limit = limitIn(root + path + "/" + file))
                lowest = lowest ? std::min(*lowest, *limit) : *limit;
            if (path.empty() || path == "/")
                return;
            const std::size_t slash = path.rfind('/');
            path = slash == std::string::npos ? std::string() : path.substr(0, slash);
        }
    };
    std::string line;
    while (std::getline(groups, line)) {
        // "hierarchy-id:controllers:path"; v2 is "0::path".
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        std::string path = line.substr(second + 1);
        if (!path.empty() && path.back() == '/')
            path.pop_back();
        if (line.compare(0, first, "0") == 0 && controllers.empty()) {
            take("/sys/fs/cgroup", path, "memory.max");
            take("/sys/fs/cgroup/unified", path, "memory.max");
        } else if (("," + controllers + ",").find(",memory,") != std::string::npos) {
            take("/sys/fs/cgroup/memory", path, "memory.limit_in_bytes");
        }
    }
    return lowest;
}

} // namespace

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
    // Read once: the limits of a process's group seldom change while it runs.
    static const std::optional<double> groupLimit = controlGroupLimitBytes();
    if (groupLimit)
        bytes = std::min(bytes, *groupLimit);
    return bytes;
}

} // namespace molvex::detail
