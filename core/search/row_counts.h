// Access to the counts of the rows of a search, for the work that judges
// them row by row (chemical rules, pattern scores).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "core/search/search.h"

namespace molvex {

/// The counts of row `row`, one per column: a span into the caller's table,
/// or into `scratch` when the caller has to build them (adduct ions).
using RowCountsFunction = std::function<std::span<const std::int32_t>(
    std::size_t row, std::vector<std::int32_t>& scratch)>;

/// The counts of a search's rows as they stand in its table (element-table order).
inline RowCountsFunction tableRowCounts(const ResultTable& table) {
    return [&table](std::size_t row, std::vector<std::int32_t>&) {
        const auto columns = static_cast<std::size_t>(table.elementCount);
        return std::span<const std::int32_t>(table.counts.data() + row * columns, columns);
    };
}

} // namespace molvex
