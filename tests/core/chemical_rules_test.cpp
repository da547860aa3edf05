/*
 * Checks the chemical rules against compositions whose verdict is known. A formula string goes
 * through countsOf, which gives one count per column; prepareChemicalRules turns the same columns
 * into rules, and judgeComposition returns the failed rules as a bit mask, 0 when none failed.
 * Whole verdicts are compared as complete masks, while the ratio and count limits look at a single
 * bit. One further test runs the rules over the rows of a real search with different thread
 * counts. Counts and rules have to come from the same columns in the same order, since they are
 * matched by position.
 */
#include "core/chemistry/chemical_rules.h"

#include "core/search/search.h"
#include "formula_columns.h"

#include "tests/case_name.h"

#include <gtest/gtest.h>

namespace molvex {
namespace {

using testing::countsOf;
using testing::makeColumns;
using testing::TestColumns;

// Built once, on first use, and shared from then on. The token order matters:
// ColumnsBeyondTheCountsAreIgnored relies on the first four being C, H, N and O. A formula with a
// token not listed here makes countsOf throw std::invalid_argument, so add a new element at the
// end before a case uses it.
const TestColumns& organic() {
    static const TestColumns columns = makeColumns(
        {"C", "H", "N", "O", "P", "S", "F", "Cl", "Br", "Si", "I", "[13C]", "[37Cl]", "[2H]"});
    return columns;
}

// Prepares the rules anew on each call, so calls share nothing but the columns. The table must
// hold each token of the formula; the default one has no iron, which is why the iron test passes
// its own.
unsigned judge(const char* formula, int charge = 0, const TestColumns& columns = organic()) {
    const ChemicalRules rules = prepareChemicalRules(columns.columns);
    return judgeComposition(rules, countsOf(columns, formula), charge);
}

struct RuleCase {
    const char* formula;
    // Charge of the ion whose atoms the formula lists, so the proton is already in the formula:
    // [M+H]+ of ethanol is C2H7O with 1, not C2H6O with 1. The same C2H7O with 0 has the valence
    // sum 8 + 7 + 2 = 17 and fails.
    int charge;
    unsigned failed; ///< exactly these rules
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RuleCase; without it a failure would print the raw bytes of the struct. The charge is written
// too because C2H7O occurs with 0 and with 1.
void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << c.formula << " z=" << c.charge;
}

class KnownCompositions : public ::testing::TestWithParam<RuleCase> {};

// Compares the whole mask, so a rule that fails in excess breaks a case just as a missed one does.
// Example: CH5 has the valence sum 4 + 5 = 9, which is odd (LEWIS) and below 2 * (6 atoms - 1) =
// 10 (SENIOR_ATOMS). It is not below 2 * 4 = 8, so SENIOR_MAX_VALENCE stays unset, and H/C 5 is
// within the limit of 6.
TEST_P(KnownCompositions, FailExactlyTheirRules) {
    const RuleCase& c = GetParam();
    // The streamed part is evaluated only when the comparison fails, so the second judge call
    // costs nothing on success. It turns the bare number of the mask into rule names.
    EXPECT_EQ(judge(c.formula, c.charge), c.failed)
        << describeFailedRules(judge(c.formula, c.charge));
}

INSTANTIATE_TEST_SUITE_P(RealMolecules, KnownCompositions,
                         ::testing::Values(RuleCase{"C6H12O6", 0, 0},       // glucose
                                           RuleCase{"C8H10N4O2", 0, 0},     // caffeine
                                           RuleCase{"C27H46O", 0, 0},       // cholesterol
                                           RuleCase{"C10H16N5O13P3", 0, 0}, // ATP
                                           RuleCase{"C10H17N3O6S", 0, 0},   // glutathione
                                           RuleCase{"C14H11Cl2NO2", 0, 0},  // diclofenac
                                           RuleCase{"C6H5Br", 0, 0},        // bromobenzene
                                           RuleCase{"C8HF15O2", 0, 0}, // perfluorooctanoic acid
                                           RuleCase{"C8HN5", 0, 0}, // tetracyanopyrrole, H/C 0.125
                                           RuleCase{"CH6N2", 0, 0}, // methylhydrazine, H/C 6
                                           RuleCase{"C2H6OSi", 0, 0},      // a silanol
                                           RuleCase{"C5[13C]H12O6", 0, 0}, // glucose with one 13C
                                           RuleCase{"C6H11[2H]O6", 0, 0},  // glucose with one 2H
                                           RuleCase{"C6H12I2", 0, 0}),
                         molvex::testing::PrintedName()); // a diiodohexane

// SENIOR and LEWIS on compositions that cannot be molecules, and on ions.
INSTANTIATE_TEST_SUITE_P(
    ValenceRules, KnownCompositions,
    ::testing::Values(RuleCase{"C2H5", 0, RULE_LEWIS}, // ethyl radical
                      RuleCase{"C6H5", 0, RULE_LEWIS}, // phenyl radical
                      RuleCase{"CH5", 0, RULE_LEWIS | RULE_SENIOR_ATOMS},
                      RuleCase{"CH3", 0, RULE_LEWIS | RULE_SENIOR_MAX_VALENCE}, // 7 < 2 * 4
                      RuleCase{"CH6", 0, RULE_SENIOR_ATOMS},                    // DBE -1
                      RuleCase{"C2H8", 0, RULE_SENIOR_ATOMS},                   // DBE -1
                      RuleCase{"C", 0, RULE_SENIOR_MAX_VALENCE | RULE_HYDROGEN_CARBON},
                      RuleCase{"CH4", 0, 0},                                // methane
                      RuleCase{"C2H6O", 0, 0},                              // ethanol
                      RuleCase{"C2H7O", 0, RULE_LEWIS | RULE_SENIOR_ATOMS}, // no molecule
                      RuleCase{"C2H7O", 1, 0},                              // [M+H]+ of ethanol
                      RuleCase{"C2H5O", -1, 0},                             // [M-H]- of ethanol
                      RuleCase{"C6H6", 1, 0},                               // M+. of benzene
                      RuleCase{"C2H8O", 1, RULE_SENIOR_ATOMS},              // M+. of no molecule
                      RuleCase{"C2H9O", 1, RULE_SENIOR_ATOMS},              // [M+H]+ of no molecule
                      // no carbon: only the valence rules judge it
                      RuleCase{"NO", 0, RULE_LEWIS | RULE_SENIOR_MAX_VALENCE}),
    molvex::testing::PrintedName());

// Real compounds that every rule set keeps, golden and senior alike:
// perhalogenated pesticides (H/C 0 but for their halogens), long
// perfluorinated acids, and inorganics, which the ratios to carbon do not
// judge.
INSTANTIATE_TEST_SUITE_P(HalogenatedAndInorganic, KnownCompositions,
                         ::testing::Values(RuleCase{"C6Cl6", 0, 0},     // hexachlorobenzene
                                           RuleCase{"C10Cl12", 0, 0},   // mirex
                                           RuleCase{"C11HF21O2", 0, 0}, // perfluoroundecanoic acid
                                           RuleCase{"C8HF17O3S", 0, 0}, // PFOS
                                           RuleCase{"C14H9Cl5", 0, 0},  // DDT
                                           RuleCase{"H2O", 0, 0},       // water
                                           RuleCase{"H3NO3S", 0, 0},    // sulfamic acid
                                           RuleCase{"H3O4P", 0, 0},     // phosphoric acid
                                           RuleCase{"ClH", 0, 0}),      // hydrogen chloride
                         molvex::testing::PrintedName());

// LEWIS stays unset because the sum 6 is even. The second bit comes from H/C = 0/1, which is below
// 0.1.
TEST(ChemicalRules, CarbonMonoxideFailsSeniorMaxValence) {
    // 4 + 2 = 6 is below twice the largest valence (8): no graph with a
    // four-valent carbon and one two-valent oxygen.
    EXPECT_EQ(judge("CO"), RULE_SENIOR_MAX_VALENCE | RULE_HYDROGEN_CARBON);
}

// One atom of a column with valence -1 takes the whole composition out of the valence rules. Such
// a column with the count 0 does not, as C2H5 shows: its sum 2 * 4 + 5 = 13 is odd and fails.
TEST(ChemicalRules, AtomsWithoutValenceAreNotJudgedByTheValenceRules) {
    const TestColumns columns = makeColumns({"C", "H", "Fe"}); // iron: valence -1
    // Guards the premise: if the catalogue listed a valence for iron, the checks below would no
    // longer cover the case they are meant for.
    ASSERT_EQ(columns.columns[2].valence, -1);
    EXPECT_EQ(judge("C10H10Fe", 0, columns), 0u);
    EXPECT_EQ(judge("C5H5Fe", 0, columns), 0u);       // odd valence sum, not judged
    EXPECT_EQ(judge("C2H5", 0, columns), RULE_LEWIS); // no iron: judged
    // A custom element brings its own valence after the second colon, here 2, and countsOf matches
    // it by the short form {Fe}. With a valence the rules apply again: C10H10{Fe} sums to 40 + 10
    // + 2 = 52, which is even, and C5H5{Fe} to 20 + 5 + 2 = 27, which is odd.
    const TestColumns withValence = makeColumns({"C", "H", "{Fe:55.934936:2}"});
    EXPECT_EQ(judge("C10H10{Fe}", 0, withValence), 0u);
    EXPECT_EQ(judge("C5H5{Fe}", 0, withValence), RULE_LEWIS);
}

struct LimitCase {
    const char* formula;
    // The one bit the case looks at. Other rules may fail for the same formula without affecting
    // the result.
    unsigned rule;
    bool fails;
};

void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.formula;
}

class RuleLimits : public ::testing::TestWithParam<LimitCase> {};

// Masks out the other rules because many formulas at a ratio limit are no real molecules. C10H,
// for example, has the odd valence sum 41 and fails LEWIS, yet the case asks only whether its H/C
// of 1/10 is still accepted.
TEST_P(RuleLimits, HoldAtTheLimitAndFailJustBeyond) {
    const LimitCase& c = GetParam();
    // The inner parentheses are needed: != binds more tightly than &, so without them the mask
    // would be combined with the result of comparing the rule to 0.
    EXPECT_EQ((judge(c.formula) & c.rule) != 0, c.fails) << describeFailedRules(judge(c.formula));
}

// Both ends of the range are inclusive. At the lower end 1/10 and 2/20 pass while 1/11 = 0.091 and
// 2/21 = 0.095 fail; at the upper end 12/2 = 6 passes and 13/2 = 6.5 fails. Halogens count with
// hydrogen, so C11F fails with 1/11 and not with 0. Isotopes count with their element: C5[13C]5H
// has ten carbons and passes, C5[13C]6H has eleven and fails.
INSTANTIATE_TEST_SUITE_P(
    HydrogenCarbon, RuleLimits,
    ::testing::Values(LimitCase{"C10H", RULE_HYDROGEN_CARBON, false}, // 0.1
                      LimitCase{"C11H", RULE_HYDROGEN_CARBON, true},
                      LimitCase{"C20H2", RULE_HYDROGEN_CARBON, false},
                      LimitCase{"C21H2", RULE_HYDROGEN_CARBON, true},
                      LimitCase{"CH6", RULE_HYDROGEN_CARBON, false}, // 6
                      LimitCase{"CH7", RULE_HYDROGEN_CARBON, true},
                      LimitCase{"C2H12", RULE_HYDROGEN_CARBON, false},
                      LimitCase{"C2H13", RULE_HYDROGEN_CARBON, true},
                      LimitCase{"C10", RULE_HYDROGEN_CARBON, true},
                      LimitCase{"H2O", RULE_HYDROGEN_CARBON, false},   // no carbon: not judged
                      LimitCase{"C6Cl6", RULE_HYDROGEN_CARBON, false}, // Cl as H
                      LimitCase{"C11F", RULE_HYDROGEN_CARBON, true},
                      LimitCase{"C5[13C]5H", RULE_HYDROGEN_CARBON, false},
                      LimitCase{"C5[13C]6H", RULE_HYDROGEN_CARBON, true},
                      LimitCase{"C10[2H]", RULE_HYDROGEN_CARBON, false}),
    molvex::testing::PrintedName());

// With two carbons in each formula, half the heteroatom count is the ratio, and the pairs place
// the inclusive limits: F 6, Cl 2, Br 2, N 4, O 3, P 2, S 3, Si 1. Cl3[37Cl] adds up to 4/2 = 2
// and passes, Cl4[37Cl] to 2.5 and fails. C[13C]H4Si2 passes only if 13C counts as carbon, since
// 2/1 would be above 1. Iodine passes even at 9/2 = 4.5.
INSTANTIATE_TEST_SUITE_P(HeteroatomCarbon, RuleLimits,
                         ::testing::Values(LimitCase{"C2H4F12", RULE_HETEROATOM_CARBON, false},
                                           LimitCase{"C2H4F13", RULE_HETEROATOM_CARBON, true},
                                           LimitCase{"C2H4Cl4", RULE_HETEROATOM_CARBON, false},
                                           LimitCase{"C2H4Cl5", RULE_HETEROATOM_CARBON, true},
                                           LimitCase{"C2H4Cl3[37Cl]", RULE_HETEROATOM_CARBON,
                                                     false},
                                           LimitCase{"C2H4Cl4[37Cl]", RULE_HETEROATOM_CARBON, true},
                                           LimitCase{"C2H4Br4", RULE_HETEROATOM_CARBON, false},
                                           LimitCase{"C2H4Br5", RULE_HETEROATOM_CARBON, true},
                                           LimitCase{"C2H4N8", RULE_HETEROATOM_CARBON, false},
                                           LimitCase{"C2H4N9", RULE_HETEROATOM_CARBON, true},
                                           LimitCase{"C2H4O6", RULE_HETEROATOM_CARBON, false},
                                           LimitCase{"C2H4O7", RULE_HETEROATOM_CARBON, true},
                                           LimitCase{"C2H4P4", RULE_HETEROATOM_CARBON, false},
                                           LimitCase{"C2H4P5", RULE_HETEROATOM_CARBON, true},
                                           LimitCase{"C2H4S6", RULE_HETEROATOM_CARBON, false},
                                           LimitCase{"C2H4S7", RULE_HETEROATOM_CARBON, true},
                                           LimitCase{"C2H4Si2", RULE_HETEROATOM_CARBON, false},
                                           LimitCase{"C2H4Si3", RULE_HETEROATOM_CARBON, true},
                                           LimitCase{"C[13C]H4Si2", RULE_HETEROATOM_CARBON, false},
                                           LimitCase{"C2H4I9", RULE_HETEROATOM_CARBON, false}),
                         molvex::testing::PrintedName());

// The multi-element counts. Each rule applies only when all its elements
// occur more often than its threshold; the rules with P and S all > 1 bind
// before the N O P S one, whose limits are wider.
INSTANTIATE_TEST_SUITE_P(
    ElementProbability, RuleLimits,
    ::testing::Values(LimitCase{"C40H60N3P2S2", RULE_ELEMENT_PROBABILITY, false}, // P S N > 1
                      LimitCase{"C40H60N4P2S2", RULE_ELEMENT_PROBABILITY, true},
                      LimitCase{"C40H60N9PS2", RULE_ELEMENT_PROBABILITY, false},   // P 1: no rule
                      LimitCase{"C40H60O13P2S2", RULE_ELEMENT_PROBABILITY, false}, // O P S > 1
                      LimitCase{"C40H60O14P2S2", RULE_ELEMENT_PROBABILITY, true},
                      LimitCase{"C40H60O2P3S2", RULE_ELEMENT_PROBABILITY, true},
                      LimitCase{"C40H60O2P2S3", RULE_ELEMENT_PROBABILITY, true},
                      LimitCase{"C40H60N10O21P5", RULE_ELEMENT_PROBABILITY, false}, // N O P > 3
                      LimitCase{"C40H60N11O4P4", RULE_ELEMENT_PROBABILITY, true},
                      LimitCase{"C40H60N4O22P4", RULE_ELEMENT_PROBABILITY, true},
                      LimitCase{"C40H60N4O4P6", RULE_ELEMENT_PROBABILITY, true},
                      LimitCase{"C40H60N30O60P3", RULE_ELEMENT_PROBABILITY, false}, // P 3: no rule
                      LimitCase{"C40H60N18O13S7", RULE_ELEMENT_PROBABILITY, false}, // N O S > 6
                      LimitCase{"C40H60N19O7S7", RULE_ELEMENT_PROBABILITY, true},
                      LimitCase{"C40H60N7O14S7", RULE_ELEMENT_PROBABILITY, true},
                      LimitCase{"C40H60N7O7S8", RULE_ELEMENT_PROBABILITY, true},
                      LimitCase{"C40H60N2O2P2S2", RULE_ELEMENT_PROBABILITY, false}, // N O P S > 1
                      LimitCase{"C40H60N3O13P2S2", RULE_ELEMENT_PROBABILITY, false}),
    molvex::testing::PrintedName());

// Fixes the texts exactly: names are joined by a comma and a blank, and a mask of 0 gives an empty
// string. A renamed rule has to be changed here too.
TEST(ChemicalRules, DescribeFailedRulesNamesEachRule) {
    EXPECT_EQ(describeFailedRules(0), "");
    EXPECT_EQ(describeFailedRules(RULE_LEWIS | RULE_HYDROGEN_CARBON), "LEWIS, H/C");
    EXPECT_EQ(describeFailedRules(RULE_SENIOR_ATOMS | RULE_ELEMENT_PROBABILITY),
              "SENIOR (number of atoms), N O P S counts");
}

// The rules know 14 columns, but the span passed holds the first four counts, 6, 12, 0 and 6. The
// judgement must therefore be bounded by the length of the counts, not by the number of prepared
// columns, or it would read past the span.
TEST(ChemicalRules, ColumnsBeyondTheCountsAreIgnored) {
    const ChemicalRules rules = prepareChemicalRules(organic().columns);
    const std::vector<std::int32_t> glucose = countsOf(organic(), "C6H12O6");
    EXPECT_EQ(judgeComposition(rules, std::span(glucose).first(4), 0), 0u);
}

TEST(ChemicalRules, RowsOfASearchAreJudgedOnAllCoresInOrder) {
    const TestColumns columns = makeColumns({"C", "H", "N", "O", "P", "S", "Cl"});
    SearchSettings settings;
    settings.massMz = 420.1;
    settings.tolerancePpm = 20;
    settings.showAll = true;
    const ResultTable table = runSearch(columns.rows, settings);
    // A table of this size gives several threads something to divide. It is an ASSERT because a
    // nearly empty table would make the comparison at the end say little.
    ASSERT_GT(table.rowCount(), 1000u);
    const ChemicalRules rules = prepareChemicalRules(columns.columns);
    // The reference result: rows judged one by one in rising order. The table keeps its counts in
    // one flat array with 7 numbers per row, one for each column, so row 2 starts at index 14. A
    // longer or shorter token list has to change both sevens in the loop.
    std::vector<std::size_t> expected;
    for (std::size_t row = 0; row < table.rowCount(); ++row)
        if (passesChemicalRules(rules, std::span(table.counts).subspan(row * 7, 7), 0))
            expected.push_back(row);
    // Together with the next check this makes sure that the rules keep some rows and drop others.
    // Otherwise a filter that returned nothing, or everything, could pass unnoticed.
    ASSERT_GT(expected.size(), 0u);
    ASSERT_LT(expected.size(), table.rowCount());
    // Vector equality includes the order, so the partial results of several threads must be joined
    // in row order, whatever thread finishes first.
    for (const unsigned threads : {1u, 4u, 0u})
        EXPECT_EQ(
            rowsPassingChemicalRules(rules, table.rowCount(), tableRowCounts(table), 0, threads),
            expected);
}

// The senior set checks the valence rules alone: a formula the ratios
// reject passes it, one no molecule can have fails both sets.
TEST(ChemicalRules, TheSeniorSetChecksTheValenceRulesOnly) {
    // Not const, because the set of checked rules is switched below. The switch takes effect on
    // the next judgement, without preparing the rules again.
    ChemicalRules rules = prepareChemicalRules(organic().columns);
    rules.checked = SENIOR_RULES;
    // The valence sum is 21 * 4 + 2 = 86, even and above 2 * (23 atoms - 1) = 44, so the valence
    // rules accept what H/C = 2/21 rejects.
    EXPECT_TRUE(passesChemicalRules(rules, countsOf(organic(), "C21H2"), 0));   // H/C below 0.1
    // Here the sum is 8 + 2 + 30 = 40, even and above 2 * (14 atoms - 1) = 26, while N/C is above
    // its limit of 4.
    EXPECT_TRUE(passesChemicalRules(rules, countsOf(organic(), "C2H2N10"), 0)); // N/C 5
    EXPECT_FALSE(passesChemicalRules(rules, countsOf(organic(), "C2H5"), 0));   // LEWIS
    rules.checked = ALL_CHEMICAL_RULES;
    EXPECT_FALSE(passesChemicalRules(rules, countsOf(organic(), "C21H2"), 0));
    EXPECT_FALSE(passesChemicalRules(rules, countsOf(organic(), "C2H2N10"), 0));
}

} // namespace
} // namespace molvex
