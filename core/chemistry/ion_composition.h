// The composition of the ion a row stands for, as isotope patterns need it:
// the row's counts as they are (a search with a charge), or the ion an
// adduct makes of the row's neutral molecule ([M+Na]+, [2M-H]-).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/chemistry/adduct.h"
#include "core/chemistry/column_element.h"

namespace molvex {

/// How the counts of a row become those of its ion.
struct IonComposition {
    /// The ion's columns: the molecule's, then a natural-isotope column for
    /// each element the adduct adds that the molecule has no such column of.
    std::vector<ColumnElement> columns;
    int charge = 0;
    int moleculeCount = 1;
    /// The adduct's atoms: (column, count added; negative: removed). Atoms
    /// of an element go to (or come from) the molecule's natural-isotope
    /// column of it, so [M+H]+ has the counts of the protonated ion's own
    /// search; -1 as the column: an element to remove that the molecule has
    /// no natural column of.
    std::vector<std::pair<int, std::int32_t>> changes;
    std::size_t moleculeColumns = 0;
};

/// The ion of rows whose columns are `molecule`: with `adduct` its ion (and
/// charge), without it the rows themselves with charge `charge`.
IonComposition ionComposition(std::span<const ColumnElement> molecule, const Adduct* adduct,
                              int charge);

/// The ion's counts for one row's counts; false (and `ion` all 0) when the
/// molecule lacks atoms the adduct takes away ([M-H]- of a molecule
/// without hydrogen).
bool ionCounts(const IonComposition& composition, std::span<const std::int32_t> molecule,
               std::vector<std::int32_t>& ion);

} // namespace molvex
