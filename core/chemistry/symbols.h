// Chemical symbols of the catalogue's rows: which element or isotope an
// element-table name stands for, and the catalogue entry of a symbol.
//
// Names are the element's identity and compare exactly (case-sensitive), so
// "carbon" is not Carbon: a name the catalogue does not know stays a custom
// element and is never taken for a real one.
#pragma once

#include <string>
#include <string_view>

#include "core/chemistry/catalogue.h"

namespace molvex {

/// What an element-table name stands for in a formula.
struct FormulaSymbol {
    enum class Kind { element, isotope, custom };
    Kind kind = Kind::custom;
    std::string text;    ///< as written in a formula: "C", "[13C]", "{Dye}"
    std::string element; ///< symbol of the element ("C" for C and [13C]); the name for a custom row
    int massNumber = 0;  ///< isotopes only: 13 for [13C]
};

/// The symbol of a row named `name`: a periodic-table name ("Carbon",
/// "Sulphur"), a preset's own spelling ("Phosphorous", "Iodide"), or a
/// symbol ("C", "Cl") gives the element; an isotope name of the Common
/// Isotopes panel or of a preset ("13C", "C13", "37Cl") gives the isotope in
/// brackets; any other name is written in braces.
FormulaSymbol formulaSymbol(std::string_view name);

/// The Common Isotopes row labelled `label` ("13C", "37Cl"); nullptr when
/// there is none.
const CommonIsotope* findCommonIsotope(std::string_view label);

} // namespace molvex
