// Element rows written as a chemist writes a search space:
// "C0-100 H0-200 N0-10 O0-20 S0-2 Cl P [13C]0-2".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/model/element_row.h"

namespace molvex {

/// Parses tokens into element rows, in order. A token is a symbol of the
/// periodic table ("C", "Cl") or a common isotope in brackets ("[13C]",
/// "[2H]"), optionally followed by MIN-MAX or a single N (exactly N), bare
/// or in brackets ("C[0-50]"); without counts the row runs from 0 to the
/// automatic maximum. Tokens are separated by blanks or written together
/// as in a formula ("C0-50H0-100N0-5", "CHNO"): a token's counts end where
/// the next symbol (a capital letter) or isotope starts. Each
/// row gets the catalogue's name, valence and exact mass ("Carbon", 4, 12).
///
/// Returns "" or a one-line message naming the first bad token; `rows` is
/// then left unchanged. A symbol given twice is an error, since only one
/// range of it could count.
std::string parseElementRange(std::string_view spec, std::vector<ElementRow>& rows);

} // namespace molvex
