// A plain, literal enumeration of the composition search, kept only to check
// the production search against it: every count of every level is visited,
// every bound test sums every position from scratch.
#pragma once

#include "core/search/search.h"

namespace molvex::testing {

/// Rows newest first, exactly as the Results table lists them. With
/// settings.complete and a window wider than half a step of the lightest
/// element's count, every count of it from its minimum to its maximum is
/// tried.
ResultTable literalSearch(const std::vector<ElementRow>& rows, const SearchSettings& settings);

} // namespace molvex::testing
