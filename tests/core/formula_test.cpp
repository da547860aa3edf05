/*
 * Checks how element names and counts become a written formula. formulaSymbol maps one name to its
 * text, its element, its mass number and its kind; makeFormulaLayout prepares a list of names, and
 * formulaText or appendFormula then writes the counts in that layout. The layout is made from the
 * names alone, so the counts of a row must be given in the order of those names. Names that are
 * not recognised are kept as custom elements in braces instead of being refused.
 */
#include "core/chemistry/catalogue.h"
#include "core/chemistry/formula.h"
#include "core/chemistry/symbols.h"

#include "tests/case_name.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace molvex {
namespace {

struct SymbolCase {
    const char* name;
    const char* text;
};

// Several spellings lead to one symbol: full names, symbols, and isotopes with the mass number
// before or after the letters. This is what lets the formula add up columns that are named
// differently but mean the same.
TEST(FormulaSymbol, NamesOfTheCatalogueAndThePresetsMapToTheirSymbols) {
    const SymbolCase cases[] = {
        {"Carbon", "C"},      {"Hydrogen", "H"},   {"Sulphur", "S"},
        {"Chlorine", "Cl"},   {"Aluminum", "Al"},  {"Cesium", "Cs"},
        {"Roentgnium", "Rg"}, {"Phosphorus", "P"}, {"Iodine", "I"},
        {"Phosphorous", "P"}, {"Iodide", "I"}, // PFAS Extended's spellings
        {"C", "C"},           {"Cl", "Cl"},        {"Na", "Na"},
        {"2H", "[2H]"},       {"13C", "[13C]"},    {"15N", "[15N]"},
        {"18O", "[18O]"},     {"34S", "[34S]"},    {"37Cl", "[37Cl]"},
        {"81Br", "[81Br]"},   {"C13", "[13C]"},    {"S34", "[34S]"}, // CHONS's spellings
    };
    for (const SymbolCase& c : cases)
        EXPECT_EQ(formulaSymbol(c.name).text, c.text) << c.name;
}

TEST(FormulaSymbol, AnyOtherNameIsWrittenInBraces) {
    // Names compare exactly: a near miss is a custom element, never a real one.
    const SymbolCase cases[] = {
        {"carbon", "{carbon}"},
        {"CARBON", "{CARBON}"},
        {"Carbon ", "{Carbon }"},
        {"cl", "{cl}"},
        {"Ce", "{Ce}"}, // no button for cerium
        {"D", "{D}"},
        {"14C", "{14C}"},
        {"[13C]", "{[13C]}"},
        {"Dye", "{Dye}"},
        {"", "{}"},
    };
    for (const SymbolCase& c : cases) {
        EXPECT_EQ(formulaSymbol(c.name).text, c.text) << c.name;
        // The kind is checked besides the text, because callers can tell a custom element by it
        // without looking for braces.
        EXPECT_EQ(formulaSymbol(c.name).kind, FormulaSymbol::Kind::custom) << c.name;
    }
}

// Walks through the catalogue and the presets instead of a fixed list, so an entry added there
// with a name that formulaSymbol does not know fails here.
TEST(FormulaSymbol, EveryCatalogueRowIsKnown) {
    for (const PeriodicEntry& entry : periodicEntries()) {
        EXPECT_EQ(formulaSymbol(entry.name).text, entry.symbol) << entry.name;
        EXPECT_EQ(formulaSymbol(entry.symbol).text, entry.symbol) << entry.symbol;
    }
    for (const CommonIsotope& isotope : commonIsotopes())
        EXPECT_EQ(formulaSymbol(isotope.name).kind, FormulaSymbol::Kind::isotope) << isotope.name;
    // Presets may use spellings of their own, so the test asks only that no entry falls back to a
    // custom element, not which symbol it gets.
    for (const Preset* preset : {&presetChons(), &presetPfas(), &presetPfasExtended()})
        for (const PresetEntry& entry : preset->entries)
            EXPECT_NE(formulaSymbol(entry.name).kind, FormulaSymbol::Kind::custom)
                << preset->name << " " << entry.name;
}

// The element is given without brackets or mass number, so 37Cl can be grouped with Cl. Both
// spellings of an isotope lead to the same element.
TEST(FormulaSymbol, IsotopesKnowTheirElement) {
    const FormulaSymbol chlorine37 = formulaSymbol("37Cl");
    EXPECT_EQ(chlorine37.element, "Cl");
    EXPECT_EQ(chlorine37.massNumber, 37);
    EXPECT_EQ(formulaSymbol("C13").element, "C");
    EXPECT_EQ(formulaSymbol("2H").massNumber, 2);
}

struct FormulaCase {
    const char* title;
    std::vector<std::string> names; // element-table order
    // One count for each name, at the same index. Zeros are allowed and leave the element out of
    // the text.
    std::vector<std::int32_t> counts;
    int charge;
    const char* formula;
};

void PrintTo(const FormulaCase& c, std::ostream* os) {
    *os << c.title;
}

class Formulas : public ::testing::TestWithParam<FormulaCase> {};

// Runs both ways of writing on the same layout, so they cannot drift apart.
TEST_P(Formulas, AreWrittenInHillOrder) {
    const FormulaCase& c = GetParam();
    const FormulaLayout layout = makeFormulaLayout(c.names);
    EXPECT_EQ(formulaText(layout, c.counts, c.charge), c.formula);
    // The leading "x" shows that appendFormula adds to the string it is given and does not
    // overwrite it.
    std::string appended = "x";
    appendFormula(layout, c.counts, c.charge, appended);
    EXPECT_EQ(appended, std::string("x") + c.formula);
}

const std::vector<std::string> kChno{"Carbon", "Hydrogen", "Nitrogen", "Oxygen"};
// Carbon 13 and sulphur 34 stand at the end, away from their elements, so a correct formula needs
// them moved: the counts 5, 12, 0, 6, 1, 1, 1 become C5[13C]H12O6S[34S].
const std::vector<std::string> kChons{"Carbon",  "Hydrogen", "Nitrogen", "Oxygen",
                                      "Sulphur", "C13",      "S34"};

// With carbon present, C and H come first and the rest follows by symbol; without it H takes its
// place in the alphabet, as in ClH. A carbon column with the count 0 does not count as carbon, so
// 3 H and 1 N give H3N. Columns with the same symbol are added before writing: 4 C, 1 C13 and 1
// 13C give C4[13C]2, and two spellings of phosphorus give P2. Custom names come last, after Zn. A
// charge puts the formula in brackets, with its size before the sign unless it is 1: 2 gives 2+,
// -1 gives a plain minus. The hydrogen count is not adjusted for the charge.
INSTANTIATE_TEST_SUITE_P(
    Hill, Formulas,
    ::testing::Values(
        FormulaCase{"glucose", kChno, {6, 12, 0, 6}, 0, "C6H12O6"},
        FormulaCase{"table order is not formula order",
                    {"Oxygen", "Nitrogen", "Hydrogen", "Carbon"},
                    {1, 1, 5, 2},
                    0,
                    "C2H5NO"},
        FormulaCase{"carbon: C, H, then alphabetically",
                    {"Sulphur", "Oxygen", "Nitrogen", "Hydrogen", "Chlorine", "Carbon", "Bromine"},
                    {1, 2, 3, 4, 5, 6, 7},
                    0,
                    "C6H4Br7Cl5N3O2S"},
        FormulaCase{"no carbon: all alphabetically, H among them",
                    {"Hydrogen", "Oxygen", "Sulphur"},
                    {2, 4, 1},
                    0,
                    "H2O4S"},
        FormulaCase{"no carbon, hydrogen chloride", {"Hydrogen", "Chlorine"}, {1, 1}, 0, "ClH"},
        FormulaCase{"a zero count of carbon is no carbon", kChno, {0, 3, 1, 0}, 0, "H3N"},
        FormulaCase{"alphabetical means byte order: B Br C Ca Cl",
                    {"Chlorine", "Calcium", "Bromine", "Boron"},
                    {1, 1, 1, 1},
                    0,
                    "BBrCaCl"},
        FormulaCase{"counts of 1 without the number", {"C", "H", "Cl"}, {1, 1, 3}, 0, "CHCl3"},
        FormulaCase{"zero counts left out", kChons, {6, 12, 0, 6, 0, 0, 0}, 0, "C6H12O6"},
        FormulaCase{"nothing at all", kChno, {0, 0, 0, 0}, 0, ""},
        FormulaCase{"isotopes right after their element",
                    kChons,
                    {5, 12, 0, 6, 1, 1, 1},
                    0,
                    "C5[13C]H12O6S[34S]"},
        FormulaCase{"an isotope without its element",
                    kChons,
                    {5, 12, 0, 6, 0, 1, 2},
                    0,
                    "C5[13C]H12O6[34S]2"},
        FormulaCase{"carbon 13 alone counts as carbon", {"Hydrogen", "13C"}, {4, 1}, 0, "[13C]H4"},
        FormulaCase{"deuterium after hydrogen",
                    {"2H", "Carbon", "Hydrogen", "Oxygen"},
                    {3, 1, 1, 1},
                    0,
                    "CH[2H]3O"},
        FormulaCase{
            "isotopes without carbon", {"37Cl", "Hydrogen", "Chlorine"}, {1, 1, 1}, 0, "Cl[37Cl]H"},
        FormulaCase{"two spellings of one element add up",
                    {"Phosphorus", "Oxygen", "Phosphorous"},
                    {1, 5, 1},
                    0,
                    "O5P2"},
        FormulaCase{"CHONS and Common Isotopes carbon 13 add up",
                    {"Carbon", "C13", "13C", "Hydrogen"},
                    {4, 1, 1, 10},
                    0,
                    "C4[13C]2H10"},
        FormulaCase{"custom names in braces, last, by name",
                    {"Dye", "Carbon", "Apple", "Hydrogen", "Zinc"},
                    {1, 2, 3, 6, 1},
                    0,
                    "C2H6Zn{Apple}3{Dye}"},
        FormulaCase{"a lower-case name is custom", {"carbon", "Hydrogen"}, {1, 4}, 0, "H4{carbon}"},
        FormulaCase{"a positive ion", kChno, {6, 13, 0, 6}, 1, "[C6H13O6]+"},
        FormulaCase{"a doubly charged positive ion", kChno, {6, 14, 0, 6}, 2, "[C6H14O6]2+"},
        FormulaCase{"a negative ion", kChno, {6, 11, 0, 6}, -1, "[C6H11O6]-"},
        FormulaCase{"a triply charged negative ion", kChno, {6, 9, 0, 6}, -3, "[C6H9O6]3-"},
        FormulaCase{"an ion without carbon", {"Hydrogen", "Oxygen"}, {3, 1}, 1, "[H3O]+"}),
    molvex::testing::PrintedName());

} // namespace
} // namespace molvex
