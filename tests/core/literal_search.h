// A plain, literal enumeration of the composition search, kept only to check
// the production search against it: every count of every level is visited,
// every bound test sums every position from scratch.
#pragma once

#include "core/search/search.h"

namespace molvex::testing {

/// Rows newest first, exactly as the Results table lists them.
ResultTable literalSearch(const std::vector<ElementRow>& rows, const SearchSettings& settings);

} // namespace molvex::testing
