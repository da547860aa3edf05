// The chemical rules of Kind and Fiehn ("Seven Golden Rules for heuristic
// filtering of molecular formulas obtained by accurate mass spectrometry",
// BMC Bioinformatics 8:105, 2007) that judge a composition by its counts
// alone: the LEWIS and SENIOR valence rules, the H/C ratio, the hetero-atom
// to carbon ratios and the multi-element (N O P S) probability limits, the
// last three with the paper's extended ranges (those that keep 99.99 % of
// the formulas of its databases).
//
// The rules never change a row; a caller keeps or drops it. They are
// opt-in: nothing in the search applies them by itself.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/chemistry/column_element.h"
#include "core/search/row_counts.h"

namespace molvex {

/// One bit per rule; a composition's verdict is the set of rules it fails.
enum ChemicalRule : unsigned {
    /// LEWIS (SENIOR's first rule): the sum of valences is even, so that
    /// every valence can be paired into a bond (an even-electron molecule).
    RULE_LEWIS = 1u << 0,
    /// SENIOR: the sum of valences is at least twice the largest valence.
    RULE_SENIOR_MAX_VALENCE = 1u << 1,
    /// SENIOR: the sum of valences is at least twice the number of atoms
    /// minus 1 (enough bonds to connect all atoms: DBE >= 0).
    RULE_SENIOR_ATOMS = 1u << 2,
    /// 0.1 <= (H + halogens)/C <= 6; a composition without carbon is not
    /// judged by it.
    RULE_HYDROGEN_CARBON = 1u << 3,
    /// F/C <= 6, Cl/C <= 2, Br/C <= 2, N/C <= 4, O/C <= 3, P/C <= 2,
    /// S/C <= 3, Si/C <= 1; not judged without carbon.
    RULE_HETEROATOM_CARBON = 1u << 4,
    /// The multi-element counts of N, O, P and S.
    RULE_ELEMENT_PROBABILITY = 1u << 5,
};

/// The valence rules alone (--rules senior).
inline constexpr unsigned SENIOR_RULES = RULE_LEWIS | RULE_SENIOR_MAX_VALENCE | RULE_SENIOR_ATOMS;
/// Every rule (--rules golden).
inline constexpr unsigned ALL_CHEMICAL_RULES =
    SENIOR_RULES | RULE_HYDROGEN_CARBON | RULE_HETEROATOM_CARBON | RULE_ELEMENT_PROBABILITY;

/// The rules prepared for one set of element columns.
struct ChemicalRules {
    enum Kind : std::uint8_t { OTHER, C, H, N, O, P, S, F, CL, BR, I, SI, KIND_COUNT };
    std::vector<Kind> kinds;               ///< per column; isotopes count as their element
    std::vector<int> valences;             ///< per column, as given (-1: none)
    unsigned checked = ALL_CHEMICAL_RULES; ///< the rules a composition must pass
};

/// Looks up each column's element once. Columns are in the order of the
/// counts that judgeComposition() is given (element-table order).
ChemicalRules prepareChemicalRules(std::span<const ColumnElement> columns);

/// The rules the composition fails (0: it passes all), for the counts of
/// one row and the row's charge.
///
/// LEWIS and SENIOR use the valences of the columns. A composition holding
/// any atom whose column has no valence (-1) is not judged by them. An ion
/// is judged as the neutral molecule it stands for: an even-electron ion
/// (sum of valences + charge even, e.g. [M+H]+ or [M-H]-) as the molecule
/// with z fewer monovalent atoms (|z| more for a negative ion); an
/// odd-electron ion (e.g. M+.) as its own atoms. Whether radicals are
/// wanted is the search's electron-state rule, not these rules'.
///
/// The ratio and probability rules count isotopes with their element
/// (13C as carbon) and use the row's atoms as they are.
unsigned judgeComposition(const ChemicalRules& rules, std::span<const std::int32_t> counts,
                          int charge);

inline bool passesChemicalRules(const ChemicalRules& rules, std::span<const std::int32_t> counts,
                                int charge) {
    return (judgeComposition(rules, counts, charge) & rules.checked) == 0;
}

/// The rows among 0 .. rowCount-1 that pass every rule, in order; judged on
/// `threads` threads (0: all cores).
std::vector<std::size_t> rowsPassingChemicalRules(const ChemicalRules& rules, std::size_t rowCount,
                                                  const RowCountsFunction& rowCounts, int charge,
                                                  unsigned threads = 0);

/// The names of the failed rules, comma-separated ("LEWIS, H/C"); "" for 0.
std::string describeFailedRules(unsigned failed);

} // namespace molvex
