// The order of a table's rows sorted by one column's keys, exactly as a
// stable sort gives it (rows with equal keys keep their order), made by
// radix passes over the keys' bytes rather than by comparisons, so that
// millions of rows sort in a fraction of a second.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace toolkit {

/// The places of `keys` in sorted order: order[i] is the index of the key
/// that goes to place i. Numbers compare by value, 0 and -0 equal, NaN after
/// every number (before every number when `descending`).
std::vector<std::uint32_t> sortedOrder(std::span<const double> keys, bool descending);

/// Texts as keys: key i is bytes[ends[i - 1], ends[i]) (from 0 for the first).
struct TextKeys {
    std::string bytes;
    std::vector<std::size_t> ends;
};

/// The same for texts, compared as their bytes (unsigned), a text before a
/// longer one that it begins: the order of their UTF-8 characters.
std::vector<std::uint32_t> sortedOrder(const TextKeys& keys, bool descending);

/// Runs body(begin, end) over [0, count) split into `parts` consecutive
/// ranges of about equal size, each on a thread of its own (the calling
/// thread takes the first); returns when all have ended.
void inParallel(
    std::size_t count, unsigned parts,
    const std::function<void(std::size_t part, std::size_t begin, std::size_t end)>& body);

/// Threads worth using for `count` rows of work: one below many thousands,
/// up to eight (the work is bound by memory more than by the processor).
unsigned threadsFor(std::size_t count);

} // namespace toolkit
