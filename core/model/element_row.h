// One row of the element table: the element, its valence and exact mass,
// and the count limits the search may use.
#pragma once

#include <string>

namespace molvex {

/// One element-table row as the search reads it (columns 1 to 5).
struct ElementRow {
    std::string name;
    int valence = 0;
    double exactMassU = 0.0;
    int min = 0;
    int max = -1; ///< negative: automatic maximum
};

} // namespace molvex
