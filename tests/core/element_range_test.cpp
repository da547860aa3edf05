/*
 * Checks the parser that turns a text such as "C0-100 H Cl" into element rows with a minimum and a
 * maximum count. On success parseElementRange returns an empty string and appends its rows to the
 * vector it is given; on failure it returns a message and leaves the vector as it was. Good and
 * bad texts are tested separately, and both start from a vector that already holds one row, which
 * shows whether the parser touches what was there.
 */
#include "core/chemistry/element_range.h"

#include "tests/case_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace molvex {
namespace {

struct Row {
    std::string name;
    int valence;
    double exactMassU;
    int min;
    // -1 when the token gives no count, which leaves the maximum open. A single number N sets both
    // ends, so H4 gives 4 and 4, and [2H]0 gives 0 and 0.
    int max;
};

struct GoodCase {
    const char* spec;
    std::vector<Row> rows;
};

// The quotes make leading blanks and tabs visible, as in the case that begins with two spaces.
void PrintTo(const GoodCase& c, std::ostream* os) {
    *os << '"' << c.spec << '"';
}

class GoodRanges : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodRanges, GiveCatalogueRowsWithTheirCounts) {
    const GoodCase& c = GetParam();
    // A row from before the call. It must still be first afterwards, so the parser may append but
    // not clear or reorder.
    std::vector<ElementRow> rows{{"Before", 1, 1.5, 0, 1}};
    ASSERT_EQ(parseElementRange(c.spec, rows), "");
    // Has to be an ASSERT: the loop below indexes rows[i + 1] and would read past the end if the
    // parser gave too few rows.
    ASSERT_EQ(rows.size(), c.rows.size() + 1);
    EXPECT_EQ(rows[0].name, "Before");
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
        // Shifted by one because index 0 holds the row that was there before the call.
        const ElementRow& got = rows[i + 1];
        const Row& want = c.rows[i];
        EXPECT_EQ(got.name, want.name) << i;
        EXPECT_EQ(got.valence, want.valence) << want.name;
        EXPECT_EQ(got.exactMassU, want.exactMassU) << want.name; // the catalogue's double
        EXPECT_EQ(got.min, want.min) << want.name;
        EXPECT_EQ(got.max, want.max) << want.name;
    }
}

// Tokens need no blanks between them, so the parser has to find where each one ends. "ClCNa2"
// gives Cl, C and Na with 2, because a lower-case letter belongs to the capital before it.
// Brackets have two uses: "C[0-50][13C][0-2]H" gives C with 0 to 50, 13C with 0 to 2, and H
// without a count. Leading zeros are accepted, so 007-0012 is 7 to 12. The largest count accepted
// is 2147483647; one more is an error in the test of bad ranges.
INSTANTIATE_TEST_SUITE_P(
    Tokens, GoodRanges,
    ::testing::Values(GoodCase{"C0-100 H0-200 N0-10 O0-20 S0-2 Cl P [13C]0-2",
                               {{"Carbon", 4, 12.0, 0, 100},
                                {"Hydrogen", 1, 1.00782503223, 0, 200},
                                {"Nitrogen", 3, 14.00307400443, 0, 10},
                                {"Oxygen", 2, 15.99491461957, 0, 20},
                                {"Sulphur", 2, 31.9720711744, 0, 2},
                                {"Chlorine", 1, 34.968852682, 0, -1},
                                {"Phosphorus", 3, 30.97376199842, 0, -1},
                                {"13C", 4, 13.00335483507, 0, 2}}},
                      GoodCase{"Na1", {{"Sodium", 1, 22.989769282, 1, 1}}}, // exactly N
                      GoodCase{"Fe2-3", {{"Iron", -1, 55.93493633, 2, 3}}}, // valence as listed
                      GoodCase{"  C007-0012\tH ",
                               {{"Carbon", 4, 12.0, 7, 12}, {"Hydrogen", 1, 1.00782503223, 0, -1}}},
                      GoodCase{"[2H]0 [37Cl]1-2 [81Br]",
                               {{"2H", 1, 2.01410177812, 0, 0},
                                {"37Cl", 1, 36.965902602, 1, 2},
                                {"81Br", 1, 80.9162897, 0, -1}}},
                      GoodCase{"C2147483647", {{"Carbon", 4, 12.0, 2147483647, 2147483647}}},
                      GoodCase{"C5-5", {{"Carbon", 4, 12.0, 5, 5}}},
                      // Tokens written together, as in a formula, and counts in brackets.
                      GoodCase{"C0-50H0-100N0-5",
                               {{"Carbon", 4, 12.0, 0, 50},
                                {"Hydrogen", 1, 1.00782503223, 0, 100},
                                {"Nitrogen", 3, 14.00307400443, 0, 5}}},
                      GoodCase{"CH4",
                               {{"Carbon", 4, 12.0, 0, -1}, {"Hydrogen", 1, 1.00782503223, 4, 4}}},
                      GoodCase{"ClCNa2",
                               {{"Chlorine", 1, 34.968852682, 0, -1},
                                {"Carbon", 4, 12.0, 0, -1},
                                {"Sodium", 1, 22.989769282, 2, 2}}},
                      GoodCase{"C[0-50] H[3]",
                               {{"Carbon", 4, 12.0, 0, 50}, {"Hydrogen", 1, 1.00782503223, 3, 3}}},
                      GoodCase{"C[0-50][13C][0-2]H",
                               {{"Carbon", 4, 12.0, 0, 50},
                                {"13C", 4, 13.00335483507, 0, 2},
                                {"Hydrogen", 1, 1.00782503223, 0, -1}}},
                      GoodCase{"C[13C]0-1O2",
                               {{"Carbon", 4, 12.0, 0, -1},
                                {"13C", 4, 13.00335483507, 0, 1},
                                {"Oxygen", 2, 15.99491461957, 2, 2}}}),
    molvex::testing::PrintedName());

struct BadCase {
    const char* spec;
    // The complete text, compared word for word, so a change to the wording in the parser has to
    // be made here as well.
    const char* message;
};

// Each message quotes the token at fault, not the whole text. In "CH4x" the C is accepted and
// "H4x" is blamed. In "C0-5h" the small h cannot start a symbol, so it stays with the count and
// "0-5h" is reported. An element given twice is refused even if the first mention had no count,
// and [13C] is a different entry from C. The count of twenty nines does not fit into 64 bits
// either, so overflow has to be noticed while the digits are read.
TEST(BadRanges, NameTheTokenAndLeaveTheRowsAlone) {
    const BadCase cases[] = {
        {"C0-10 Xx0-3", "\"Xx\" in \"Xx0-3\" is no element of the periodic table"},
        {"c0-10", "\"c0-10\" does not start with an element symbol (\"C\", \"Cl\") or an isotope "
                  "in brackets (\"[13C]\")"},
        {"CH4x", "\"H4x\": after \"H\" come N or MIN-MAX (whole numbers from 0), not \"4x\""},
        {"C0-10Xx0-3", "\"Xx\" in \"Xx0-3\" is no element of the periodic table"},
        {"C0-5h", "\"C0-5h\": after \"C\" come N or MIN-MAX (whole numbers from 0), not \"0-5h\""},
        {"C[0-5", "\"[0-5\" has no closing \"]\""},
        {"C[1-2-3]",
         "\"C[1-2-3]\": after \"C\" come N or MIN-MAX (whole numbers from 0), not \"1-2-3\""},
        {"C[10-5]", "\"C[10-5]\": the minimum 10 is above the maximum 5"},
        {"C0-5HC", "\"C\": C is given twice"},
        {"Ce", "\"Ce\" in \"Ce\" is no element of the periodic table"}, // no button for it
        {"5C", "\"5C\" does not start with an element symbol (\"C\", \"Cl\") or an isotope in "
               "brackets (\"[13C]\")"},
        {"[14C]0-2", "\"[14C]\" in \"[14C]0-2\" is not a common isotope ([2H] [13C] [15N] [18O] "
                     "[34S] [37Cl] [81Br])"},
        {"[C13]", "\"[C13]\" in \"[C13]\" is not a common isotope ([2H] [13C] [15N] [18O] [34S] "
                  "[37Cl] [81Br])"},
        {"[13C0-2", "\"[13C0-2\" has no closing \"]\""},
        {"C0-", "\"C0-\": after \"C\" come N or MIN-MAX (whole numbers from 0), not \"0-\""},
        {"C-5", "\"C-5\": after \"C\" come N or MIN-MAX (whole numbers from 0), not \"-5\""},
        {"C1-2-3",
         "\"C1-2-3\": after \"C\" come N or MIN-MAX (whole numbers from 0), not \"1-2-3\""},
        {"C1.5", "\"C1.5\": after \"C\" come N or MIN-MAX (whole numbers from 0), not \"1.5\""},
        {"C0-100,",
         "\"C0-100,\": after \"C\" come N or MIN-MAX (whole numbers from 0), not \"0-100,\""},
        {"C10-5", "\"C10-5\": the minimum 10 is above the maximum 5"},
        {"C0-2147483648", "\"C0-2147483648\": the count 2147483648 is too large"},
        {"H99999999999999999999",
         "\"H99999999999999999999\": the count 99999999999999999999 is too large"},
        {"C0-10 H C5", "\"C5\": C is given twice"},
        {"[13C] [13C]1", "\"[13C]1\": [13C] is given twice"},
        {"", "no element given (for example \"C0-30 H0-60 O0-10\")"},
        {" \t ", "no element given (for example \"C0-30 H0-60 O0-10\")"},
    };
    for (const BadCase& c : cases) {
        // Made anew for each case, so that rows left by one failure cannot disturb the next.
        std::vector<ElementRow> rows{{"Before", 1, 1.5, 0, 1}};
        EXPECT_EQ(parseElementRange(c.spec, rows), c.message) << '"' << c.spec << '"';
        // Matters most where valid tokens come before the bad one: "C0-10 Xx0-3" must not leave
        // the carbon row behind.
        EXPECT_EQ(rows.size(), 1u) << c.spec;
    }
}

} // namespace
} // namespace molvex
