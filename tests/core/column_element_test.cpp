/*
 * Checks how the name of an element row becomes a symbol and a mass number. Catalogue names,
 * symbols and both isotope spellings are recognised, with exact case; other names leave the symbol
 * empty.
 */
#include "core/chemistry/column_element.h"

#include "tests/case_name.h"

#include <gtest/gtest.h>

namespace molvex {
namespace {

struct NameCase {
    const char* name;
    const char* symbol;
    // 0 both for a plain element and for an unknown name; the empty symbol tells the two apart.
    int massNumber;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

class RowNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(RowNames, StandForTheirElementOrIsotope) {
    const NameCase& c = GetParam();
    // The mass 42.5 fits none of the names tested, so finding it in the result proves that it is
    // copied from the row and not looked up by name.
    const ColumnElement column = columnElement({c.name, 3, 42.5, 0, -1});
    EXPECT_EQ(column.symbol, c.symbol);
    EXPECT_EQ(column.massNumber, c.massNumber);
    EXPECT_EQ(column.valence, 3);
    EXPECT_EQ(column.exactMassU, 42.5);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, RowNames,
                         ::testing::Values(NameCase{"Carbon", "C", 0}, NameCase{"Sulphur", "S", 0},
                                           NameCase{"Chlorine", "Cl", 0}, NameCase{"Cl", "Cl", 0},
                                           NameCase{"Phosphorous", "P", 0},
                                           NameCase{"Iodide", "I", 0}, NameCase{"13C", "C", 13},
                                           NameCase{"C13", "C", 13}, NameCase{"S34", "S", 34},
                                           NameCase{"37Cl", "Cl", 37}, NameCase{"2H", "H", 2},
                                           NameCase{"Dye", "", 0}, NameCase{"carbon", "", 0}),
                         molvex::testing::PrintedName());

} // namespace
} // namespace molvex
