#include "core/chemistry/catalogue.h"
#include "core/search/search.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

namespace molvex {
namespace {

// Formula masses from elsewhere are compared to this many u.
constexpr double kQuotedMassToleranceU = 5e-11;
constexpr double kQuotedErrorTolerancePpm = 5e-5;

ElementRow periodic(int control, int min = 0, int max = -1) {
    const PeriodicEntry* entry = findPeriodicEntry(control);
    return {entry->name, entry->valence, entry->exactMassU, min, max};
}
constexpr int kCarbon = 78, kHydrogen = 97, kNitrogen = 73, kOxygen = 68;

struct ExpectedRow {
    std::vector<int> counts; // table order
    double dbe;
    double formulaMass;
    double errorPpm; // NAN: not checked
};

struct WorkedExample {
    const char* title;
    std::vector<int> elements;
    SearchSettings settings;
    std::vector<ExpectedRow> rows; // newest first
};

SearchSettings settings(double mass, double ppm, int charge, bool radicals = false,
                        bool all = false) {
    SearchSettings s;
    s.massMz = mass;
    s.tolerancePpm = ppm;
    s.charge = charge;
    s.maxDbe = 100;
    s.allowRadicals = radicals;
    s.showAll = all;
    return s;
}

void PrintTo(const WorkedExample& example, std::ostream* os) {
    *os << example.title;
}

class WorkedExamples : public ::testing::TestWithParam<WorkedExample> {};

TEST_P(WorkedExamples, GiveExactlyTheirRows) {
    const WorkedExample& example = GetParam();
    std::vector<ElementRow> rows;
    for (int control : example.elements)
        rows.push_back(periodic(control));
    ASSERT_EQ(validateSearch(rows, example.settings), "");
    for (unsigned threads : {1u, 4u}) {
        const ResultTable table = runSearch(rows, example.settings, {threads, nullptr, {}});
        ASSERT_EQ(table.rowCount(), example.rows.size()) << example.title;
        for (std::size_t r = 0; r < example.rows.size(); ++r) {
            const ExpectedRow& want = example.rows[r];
            EXPECT_EQ(table.measuredMass(r), example.settings.massMz);
            EXPECT_EQ(table.dbe(r), want.dbe) << example.title << " row " << r;
            EXPECT_NEAR(table.formulaMass(r), want.formulaMass, kQuotedMassToleranceU)
                << example.title;
            if (!std::isnan(want.errorPpm)) {
                EXPECT_NEAR(table.errorPpm(r), want.errorPpm, kQuotedErrorTolerancePpm)
                    << example.title;
            }
            for (std::size_t k = 0; k < want.counts.size(); ++k)
                EXPECT_EQ(table.count(r, static_cast<int>(k)), want.counts[k])
                    << example.title << " col " << k;
        }
    }
}

const ExpectedRow kGlucoseH{{6, 13, 0, 6}, 1.0, 181.07066455641, 0.19574}; // C6H13O6+
const ExpectedRow kRadical{{5, 7, 7, 1}, 6.5, 181.07065929619, 0.22480};   // C5H7N7O+

INSTANTIATE_TEST_SUITE_P(Search, WorkedExamples,
                         ::testing::Values(WorkedExample{"methane",
                                                         {kCarbon, kHydrogen},
                                                         settings(16.0313, 10, 0),
                                                         {{{1, 4}, 0.0, 16.0313001289, -0.0080}}},
                                           WorkedExample{"positive ion",
                                                         {kCarbon, kHydrogen, kOxygen},
                                                         settings(47.04914, 5, 1),
                                                         {{{2, 7, 1}, 0.0, 47.0491412652, NAN}}},
                                           WorkedExample{"negative ion",
                                                         {kCarbon, kHydrogen, kOxygen},
                                                         settings(45.03459, 5, -1),
                                                         {{{2, 5, 1}, 0.0, 45.0345883607, 0.0364}}},
                                           WorkedExample{
                                               "glucose",
                                               {kCarbon, kHydrogen, kNitrogen, kOxygen},
                                               settings(180.0634, 3, 0),
                                               {{{6, 12, 0, 6}, 1.0, 180.0633881042, NAN}}},
                                           WorkedExample{"protonated glucose",
                                                         {kCarbon, kHydrogen, kNitrogen, kOxygen},
                                                         settings(181.0707, 2, 1),
                                                         {kGlucoseH}},
                                           WorkedExample{"radicals allowed",
                                                         {kCarbon, kHydrogen, kNitrogen, kOxygen},
                                                         settings(181.0707, 2, 1, true, false),
                                                         {kGlucoseH, kRadical}},
                                           WorkedExample{"show all",
                                                         {kCarbon, kHydrogen, kNitrogen, kOxygen},
                                                         settings(181.0707, 2, 1, false, true),
                                                         {kGlucoseH, kRadical}},
                                           WorkedExample{"both switches",
                                                         {kCarbon, kHydrogen, kNitrogen, kOxygen},
                                                         settings(181.0707, 2, 1, true, true),
                                                         {kGlucoseH, kRadical}}),
                         [](const auto& testInfo) {
                             std::string name = testInfo.param.title;
                             for (char& c : name)
                                 if (c == ' ')
                                     c = '_';
                             return name;
                         });

TEST(AutomaticMaximum, RoundsTheTopOfTheWindowOverTheMass) {
    EXPECT_EQ(automaticMaximum(300, 10, 0, 12.0), 25);           // 25.00025
    EXPECT_EQ(automaticMaximum(300, 10, 0, 1.00782503223), 298); // 297.674: nearest, not floor
    EXPECT_EQ(automaticMaximum(300, 10, -2, 12.0), 50);          // 2 x 300.003 / 12
    EXPECT_EQ(automaticMaximum(300, 10, 3, 1.00782503223), 893); // 3 x 300.003 / 1.0078 = 893.02
    EXPECT_EQ(automaticMaximum(30, 0, 0, 12.0), 3);              // 2.5 rounds away from zero
    EXPECT_EQ(automaticMaximum(1e12, 0, 0, 1e-3), 2147483647);   // beyond 32 bits: clamped
}

TEST(AutomaticMaximum, TakesTheTopOfAnAbsoluteWindowWhereItIsWider) {
    // M + toleranceU (times |z|) over the mass.
    EXPECT_EQ(automaticMaximum(29.99, 0, 0, 12.0, 0.01), 3); // 30 / 12 = 2.5; without: 2
    EXPECT_EQ(automaticMaximum(29.99, 0, 0, 12.0), 2);
    EXPECT_EQ(automaticMaximum(5.99, 1, 2, 1.0, 0.26), 13); // (5.99 + 0.26) x 2 = 12.5
    EXPECT_EQ(automaticMaximum(5.99, 1, -2, 1.0, 0.26), 13);
    // Narrower than the ppm window: the ppm window's top, as without it.
    EXPECT_EQ(automaticMaximum(300, 10, 0, 1.00782503223, 0.001), 298);
    EXPECT_EQ(automaticMaximum(29.99, 1000, 0, 12.0, 0.01), 3); // ppm 0.02999 is wider
}

TEST(SearchWindow, IsTheWiderOfThePpmAndTheAbsoluteWindow) {
    SearchSettings s;
    s.massMz = 200;
    s.tolerancePpm = 5; // 0.001 u
    EXPECT_EQ(windowHalfWidthU(s), 200 * 5 / PPM_SCALE);
    s.toleranceU = 0.0005;
    EXPECT_EQ(windowHalfWidthU(s), 200 * 5 / PPM_SCALE);
    s.toleranceU = 0.002;
    EXPECT_EQ(windowHalfWidthU(s), 0.002);
    s.tolerancePpm = 0;
    EXPECT_EQ(windowHalfWidthU(s), 0.002);
}

TEST(PrepareSearch, ArraysSortByMassAndKeepTableRows) {
    const std::vector<ElementRow> rows = {periodic(kOxygen), periodic(kCarbon, 0, 0),
                                          periodic(kHydrogen)};
    const PreparedSearch prepared = prepareSearch(rows, settings(300, 10, 0));
    ASSERT_EQ(prepared.out.size(), 3u);
    EXPECT_STREQ(prepared.out[0].name, "Hydrogen");
    EXPECT_STREQ(prepared.out[1].name, "Carbon");
    EXPECT_STREQ(prepared.out[2].name, "Oxygen");
    EXPECT_EQ(prepared.out[0].tableRow, 3);
    EXPECT_EQ(prepared.out[1].tableRow, 2);
    EXPECT_EQ(prepared.out[2].tableRow, 1);
    EXPECT_EQ(prepared.in[0].max, 298); // automatic
    EXPECT_EQ(prepared.in[1].max, 0);   // Max 0 stays 0
    EXPECT_EQ(prepared.in[2].max, 19);  // 300.003 / 15.995 = 18.76
    EXPECT_EQ(prepared.in[2].charge, 0);
}

TEST(PrepareSearch, EqualMassesKeepTableOrderAndLongNamesAreCut) {
    const std::vector<ElementRow> rows = {{"Actinium", -1, 226, 0, 1},
                                          {"A", 1, 1.0, 0, 1},
                                          {"Radium with a very long custom name", 2, 226, 0, 1}};
    const PreparedSearch prepared = prepareSearch(rows, settings(300, 10, 0));
    EXPECT_STREQ(prepared.out[1].name, "Actinium");
    EXPECT_EQ(prepared.out[2].tableRow, 3);
    EXPECT_STREQ(prepared.out[2].name, "Radium with a very ");
}

TEST(ValidateSearch, RefusesNoRowsAndNonPositiveMasses) {
    EXPECT_EQ(validateSearch({}, {}), "the element table has no rows");
    EXPECT_EQ(validateSearch({{"Zero", 1, 0.0, 0, -1}}, {}),
              "the exact mass of \"Zero\" must be a number above zero");
    EXPECT_NE(validateSearch({periodic(kCarbon), {"Neg", 1, -2.0, 0, 1}}, {}), "");
    EXPECT_NE(validateSearch({{"NaN", 1, NAN, 0, 1}}, {}), "");
    EXPECT_EQ(validateSearch({periodic(kCarbon)}, {}), "");
}

// Two made-up elements with exact masses, so the window edge is exact:
// M = 12.5 and 40000 ppm give a tolerance of exactly 0.5 u.
std::vector<ElementRow> exactPair() {
    return {{"X", 1, 1.0, 0, -1}, {"Y", 4, 4.0, 0, 3}};
}

TEST(Acceptance, ToleranceIsStrict) {
    SearchSettings s = settings(12.5, 40000, 0, false, true);
    EXPECT_EQ(runSearch(exactPair(), s).rowCount(), 0u); // |F - M| == tol everywhere
    s.tolerancePpm = 40000.001;
    const ResultTable table = runSearch(exactPair(), s);
    ASSERT_EQ(table.rowCount(), 4u); // Y = 3, 2, 1, 0 (newest first), X below M
    EXPECT_EQ(table.count(0, 1), 3);
    EXPECT_EQ(table.count(0, 0), 0);
    EXPECT_EQ(table.formulaMass(0), 12.0);
    EXPECT_EQ(table.errorPpm(0), 0.5 / 12.5 * 1000000);
}

TEST(Acceptance, MaximumDbeIsInclusive) {
    const std::vector<ElementRow> rows = {periodic(kCarbon), periodic(kHydrogen),
                                          periodic(kNitrogen), periodic(kOxygen)};
    SearchSettings s = settings(180.0634, 3, 0);
    s.maxDbe = 1.0;
    EXPECT_EQ(runSearch(rows, s).rowCount(), 1u);
    s.maxDbe = 0.999;
    EXPECT_EQ(runSearch(rows, s).rowCount(), 0u);
}

// Hydrogen alone: H4 has DBE -1.
TEST(Acceptance, ElectronStateMatrix) {
    struct Case {
        bool radicals, all;
        std::size_t rows;
    };
    const Case cases[] = {{false, false, 0}, {false, true, 1}, {true, false, 0}, {true, true, 0}};
    for (const Case& c : cases) {
        const ResultTable table =
            runSearch({periodic(kHydrogen)}, settings(4.0313, 10, 0, c.radicals, c.all));
        ASSERT_EQ(table.rowCount(), c.rows) << c.radicals << c.all;
        if (c.rows != 0) {
            EXPECT_EQ(table.count(0, 0), 4);
            EXPECT_EQ(table.dbe(0), -1.0);
        }
    }
    // Show all still rejects a DBE above the maximum.
    SearchSettings s = settings(4.0313, 10, 0, false, true);
    s.maxDbe = -2;
    EXPECT_EQ(runSearch({periodic(kHydrogen)}, s).rowCount(), 0u);
}

TEST(Acceptance, MinimumAboveMaximumAtAnyPositionGivesNoRows) {
    for (std::size_t position = 0; position < 4; ++position) {
        std::vector<ElementRow> rows = {periodic(kCarbon), periodic(kHydrogen), periodic(kNitrogen),
                                        periodic(kOxygen)};
        rows[position].min = 5;
        rows[position].max = 4;
        EXPECT_EQ(runSearch(rows, settings(180.0634, 3, 0, true, true)).rowCount(), 0u) << position;
    }
}

TEST(Acceptance, CheckBoxesOutsideTheRulesChangeNothingAndNoHitsIsEmpty) {
    const std::vector<ElementRow> rows = {periodic(kCarbon), periodic(kHydrogen)};
    const ResultTable table = runSearch(rows, settings(16.5, 1, 0));
    EXPECT_EQ(table.rowCount(), 0u);
    EXPECT_EQ(table.elementCount, 2);
}

TEST(Acceptance, RowsAtTheTopOfEveryRangeAreFound) {
    // Ethene is the only composition, with every count at its maximum.
    const std::vector<ElementRow> rows = {periodic(kCarbon, 0, 2), periodic(kHydrogen, 0, 4)};
    for (int charge : {0, 1, -2}) {
        SearchSettings s = settings(0, 1, charge, true, true);
        const double neutral = 2 * 12.0 + 4 * 1.00782503223;
        s.massMz = charge == 0
                       ? neutral
                       : (neutral + (charge > 0 ? -1 : 1) * ELECTRON_MASS_U * std::abs(charge)) /
                             std::abs(charge);
        const ResultTable table = runSearch(rows, s);
        ASSERT_EQ(table.rowCount(), 1u) << charge;
        EXPECT_EQ(table.count(0, 0), 2);
        EXPECT_EQ(table.count(0, 1), 4);
    }
}

TEST(Search, CancelStopsEarly) {
    std::atomic<bool> cancel{true};
    const std::vector<ElementRow> rows = {periodic(kCarbon), periodic(kHydrogen),
                                          periodic(kNitrogen), periodic(kOxygen)};
    EXPECT_EQ(runSearch(rows, settings(1500, 5, 0, false, true), {2, &cancel, {}}).rowCount(), 0u);
}

} // namespace
} // namespace molvex
