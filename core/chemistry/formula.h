// Formula text of a composition in Hill order, as a chemist reads it:
// "C6H12O6", "C5[13C]H12O6", "[C6H13O6]+", "ClH", "C2H6{Dye}".
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace molvex {

/// How the counts of one element table, column by column, become a formula.
/// Made once per table (makeFormulaLayout), then used for every row.
struct FormulaLayout {
    /// One distinct symbol; rows with the same symbol ("Phosphorus" and
    /// "Phosphorous") add up under it.
    struct Group {
        std::string text;         ///< "C", "[13C]", "{Dye}"
        std::vector<int> columns; ///< 0-based element-table rows counted under it
    };
    std::vector<Group> groups;
    std::vector<int> carbonOrder;  ///< groups in the order used when carbon is present
    std::vector<int> plainOrder;   ///< groups in the order used without carbon
    std::vector<int> carbonGroups; ///< groups of carbon and its isotopes
};

/// The layout for the element-table names in table order.
///
/// Hill order: with carbon in the composition, C first, then H, then the
/// other symbols alphabetically; without carbon, every symbol
/// alphabetically (H among them). Carbon present means a count of C or of
/// one of its isotopes. An isotope stands right after its element ([13C]
/// after C, [2H] after H), lighter isotopes first. Custom elements ({name})
/// come last, in byte order of their names.
FormulaLayout makeFormulaLayout(const std::vector<std::string>& names);

/// Appends the formula of one composition (counts in element-table order)
/// to `out`: a count of 1 without the number, zero counts left out. A
/// non-zero charge writes the ion: "[C6H13O6]+", "[C6H12O6]2-".
void appendFormula(const FormulaLayout& layout, std::span<const std::int32_t> counts, int charge,
                   std::string& out);

/// The same as a new string.
std::string formulaText(const FormulaLayout& layout, std::span<const std::int32_t> counts,
                        int charge = 0);

} // namespace molvex
