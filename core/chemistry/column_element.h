// What one element column of a search (one element-table row) stands for,
// as the chemical rules and the isotope patterns need to know it. The
// element table itself only has names; columnElement() maps each name to a
// symbol of the periodic table (and an isotope's mass number).
#pragma once

#include <string>
#include <vector>

#include "core/model/element_row.h"

namespace molvex {

struct ColumnElement {
    /// Symbol of the chemical element, "C", "Cl", ...; an isotope gives the
    /// symbol of its element ("C" for 13C). "" for a custom element that is
    /// no element of the periodic table.
    std::string symbol;
    /// 0: the element with its natural isotopes. Otherwise the column is
    /// this one isotope only (13 for 13C, 37 for 37Cl).
    int massNumber = 0;
    /// The row's valence; -1: none given.
    int valence = -1;
    /// The row's exact mass, u: the mass of a custom element's one peak.
    double exactMassU = 0.0;
};

/// What an element-table row stands for, from its name (formulaSymbol: a
/// periodic-table name or symbol, a preset's spelling, an isotope name)
/// and its valence and exact mass; any other name is a custom element.
ColumnElement columnElement(const ElementRow& row);

/// The same for every row, in table order.
std::vector<ColumnElement> columnElements(const std::vector<ElementRow>& rows);

} // namespace molvex
