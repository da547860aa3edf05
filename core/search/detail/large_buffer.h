// The memory behind the search's row buffers and the ResultTable (private
// to core/: clients see only std::pmr containers).
#pragma once

#include <memory_resource>

namespace molvex::detail {

/// One process-wide memory resource for row storage: blocks of
/// LARGE_BUFFER_BYTES and more are marked for transparent huge pages, so
/// that filling a million rows does not spend its time faulting in small
/// pages. The memory itself comes from and returns to the ordinary
/// allocator (::operator new), which recycles it between searches. Every
/// container that uses it compares equal to every other, so rows move
/// between them without a copy. Never destroyed.
std::pmr::memory_resource* largeBufferResource();

/// Size from which a block is marked for huge pages: 16 MiB (eight 2 MiB
/// huge pages; smaller blocks gain too little to pay for the system call).
inline constexpr std::size_t LARGE_BUFFER_BYTES = std::size_t{16} << 20;

/// The memory this process may use, bytes: the least of the machine's
/// physical memory, the address-space limit (ulimit -v) and the memory
/// limit of its control group (cgroup v2 memory.max or v1
/// memory.limit_in_bytes, its parents' included).
double memoryAvailableBytes();

} // namespace molvex::detail
