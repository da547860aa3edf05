// What one element column of a search (one element-table row) stands for,
// as the chemical rules and the isotope patterns need to know it. The
// element table itself only has names; the caller maps each name to a
// symbol of the periodic table (and an isotope's mass number) first.
#pragma once

#include <string>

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

} // namespace molvex
