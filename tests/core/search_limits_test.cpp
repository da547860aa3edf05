// The search at the edges of what the readers accept: arithmetic that wraps
// or overflows, a row budget, tolerances wider than the mass itself.
#include "core/chemistry/catalogue.h"
#include "core/search/search.h"
#include "literal_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace molvex {
namespace {

ElementRow element(const char* symbol, int min, int max) {
    const PeriodicEntry* entry = findCatalogueElement(symbol);
    return {entry->name, entry->valence, entry->exactMassU, min, max};
}

SearchSettings at(double massMz, double ppm, bool radicals = false, bool all = false) {
    SearchSettings s;
    s.massMz = massMz;
    s.tolerancePpm = ppm;
    s.allowRadicals = radicals;
    s.showAll = all;
    return s;
}

void expectSameRows(const ResultTable& fast, const ResultTable& reference,
                    const std::string& context) {
    ASSERT_EQ(fast.rowCount(), reference.rowCount()) << context;
    ASSERT_EQ(fast.elementCount, reference.elementCount) << context;
    for (std::size_t i = 0; i < fast.numbers.size(); ++i)
        ASSERT_EQ(fast.numbers[i], reference.numbers[i]) << context << " row " << i / 4;
    ASSERT_EQ(fast.counts, reference.counts) << context;
}

SearchOptions walkOnly() {
    SearchOptions options{1, nullptr, {}};
    options.innerTableLimit = 0;
    return options;
}

// The lightest element's valence and mass enter the inner table's parity
// as (v_0 - 2) times the mass sum's multiple of m_0: with a valence of
// 2147483647 and 1e-9 u, or with 1e-300 u, that product and that multiple
// leave the 64-bit range. The sanitized build checks that no arithmetic is
// undefined; the rows are those of the literal enumeration (or of the plain
// walk, where the literal one cannot hold the solved count).
TEST(SearchLimits, ExtremeLightestElementsKeepTheArithmeticDefined) {
    const std::vector<ElementRow> small = {element("C", 0, 12), element("H", 0, 24),
                                           element("O", 0, 6)};
    {
        std::vector<ElementRow> rows = small;
        rows.push_back({"Tiny", 2147483647, 1e-9, 0, -1});
        std::size_t total = 0;
        for (const double mass : {100.0, 150.0, 200.0})
            for (const bool radicals : {false, true}) {
                SearchSettings s = at(mass, 5, radicals);
                s.maxDbe = 1e10; // the solved count's DBE product wraps
                ASSERT_EQ(validateSearch(rows, s), "");
                const ResultTable literal = testing::literalSearch(rows, s);
                total += literal.rowCount();
                expectSameRows(runSearch(rows, s, {1, nullptr, {}}), literal,
                               "1e-9 u, valence 2147483647");
                expectSameRows(runSearch(rows, s, {4, nullptr, {}}), literal, "1e-9 u, 4 threads");
            }
        EXPECT_GT(total, 10u);
    }
    {
        std::vector<ElementRow> rows = small;
        rows.push_back({"Tinier", 4, 1e-300, 0, 5});
        const SearchSettings s = at(100.0313, 5);
        ASSERT_EQ(validateSearch(rows, s), "");
        // The solved count is never within its limits here, so no row fits.
        const ResultTable walked = runSearch(rows, s, walkOnly());
        expectSameRows(runSearch(rows, s, {1, nullptr, {}}), walked, "1e-300 u");
        for (std::size_t r = 0; r < walked.rowCount(); ++r)
            EXPECT_LT(std::fabs(walked.formulaMass(r) - s.massMz), s.massMz * s.tolerancePpm / 1e6);
    }
}

// DBE products are 32-bit: with a valence near 10^9, c (v - 2) wraps for
// c >= 3, and the rows are still exactly those of the literal enumeration.
TEST(SearchLimits, DbeProductsThatWrapIn32BitsAsInTheLiteralEnumeration) {
    std::vector<ElementRow> rows = {element("C", 0, 10),
                                    element("H", 0, 24),
                                    element("O", 0, 6),
                                    {"Wrapper", 1000000002, 14.00307400443, 0, 6}};
    std::size_t total = 0;
    for (const double mass : {130.0, 180.0634, 212.5})
        for (const auto& [radicals, all] :
             {std::pair{false, false}, {true, false}, {false, true}}) {
            SearchSettings s = at(mass, 50, radicals, all);
            s.maxDbe = 1e10;
            const ResultTable literal = testing::literalSearch(rows, s);
            total += literal.rowCount();
            const std::string context = "m/z " + std::to_string(mass) +
                                        (radicals ? " radicals" : "") + (all ? " show all" : "");
            expectSameRows(runSearch(rows, s, {1, nullptr, {}}), literal, context);
            expectSameRows(runSearch(rows, s, {3, nullptr, {}}), literal, context + ", 3 threads");
            expectSameRows(runSearch(rows, s, walkOnly()), literal, context + ", walked");
        }
    EXPECT_GT(total, 20u);
}

// A search that finds more rows than its budget stops with a message that
// says so, on one thread and on several; exactly as many rows as the budget
// are still held.
TEST(SearchLimits, MoreRowsThanTheBudgetStopTheSearchWithAMessage) {
    const std::vector<ElementRow> rows = {element("C", 0, 90), element("H", 0, 180),
                                          element("N", 0, 15), element("O", 0, 30),
                                          element("S", 0, 4),  element("P", 0, 4)};
    const SearchSettings s = at(1200, 20);
    const std::size_t all = runSearch(rows, s).rowCount();
    ASSERT_GT(all, 2000u);
    for (const unsigned threads : {1u, 4u}) {
        SearchOptions options{threads, nullptr, {}};
        options.maxRows = all;
        EXPECT_EQ(runSearch(rows, s, options).rowCount(), all) << threads;
        for (const std::size_t budget : {all - 1, std::size_t{100}, std::size_t{1}}) {
            options.maxRows = budget;
            try {
                runSearch(rows, s, options);
                ADD_FAILURE() << "no stop with a budget of " << budget << " rows, " << threads
                              << " threads";
            } catch (const RowBudgetExceeded& stop) {
                EXPECT_EQ(stop.budget(), budget);
                EXPECT_EQ(
                    std::string(stop.what()),
                    "more than " + std::to_string(budget) +
                        " compositions fit; narrow the elements, their maxima or the tolerance");
            }
        }
    }
}

TEST(SearchLimits, TheDefaultBudgetIsPositiveAndShrinksWithTheElements) {
    EXPECT_GE(defaultRowBudget(1), defaultRowBudget(10));
    EXPECT_GE(defaultRowBudget(10), defaultRowBudget(1000));
    EXPECT_GT(defaultRowBudget(100000), 0u);
}

// A window wider than the mass itself is refused; exactly 1,000,000 ppm is
// searched.
TEST(SearchLimits, ToleranceAboveAMillionPpmIsRefused) {
    const std::vector<ElementRow> rows = {element("C", 0, -1), element("H", 0, -1),
                                          element("N", 0, -1), element("O", 0, -1)};
    const std::string refused =
        "the tolerance must be at most 1000000 ppm (a window as wide as the mass itself)";
    const struct {
        double ppm;
        bool accepted;
    } cases[] = {{5, true},    {1000000, true}, {1000000.0000001, false},
                 {1e7, false}, {1e300, false},  {INFINITY, false}};
    for (const auto& c : cases)
        EXPECT_EQ(validateSearch(rows, at(100, c.ppm)), c.accepted ? "" : refused) << c.ppm;
    EXPECT_GT(
        runSearch({element("C", 0, -1), element("H", 0, -1)}, at(16, 1000000, true)).rowCount(),
        0u);
}

} // namespace
} // namespace molvex

namespace molvex {
namespace {

// Streaming gives runSearch's rows in runSearch's order, in parts of at
// most the budget each, whatever the budget and the thread count.
TEST(StreamSearch, PartsJoinedAreTheWholeTableWithinTheBudget) {
    const std::vector<ElementRow> rows = {element("C", 0, 40), element("H", 0, 80),
                                          element("N", 0, 8), element("O", 0, 16),
                                          element("S", 0, 2)};
    for (const double mass : {500.0, 550.2})
        for (const bool walkEveryLevel : {true, false})
            for (const std::size_t budget :
                 {std::size_t{1}, std::size_t{3}, std::size_t{40}, std::size_t{0}}) {
                const SearchSettings s = at(mass, 50);
                const ResultTable whole = runSearch(rows, s);
                ASSERT_GT(whole.rowCount(), 50u);
                SearchOptions options{3, nullptr, {}};
                options.maxRows = budget;
                if (walkEveryLevel)
                    options.innerTableLimit = 0;
                ResultTable joined;
                joined.elementCount = whole.elementCount;
                std::size_t parts = 0;
                const std::string context = "m/z " + std::to_string(mass) + ", budget " +
                                            std::to_string(budget) +
                                            (walkEveryLevel ? ", every level walked" : "");
                try {
                    streamSearch(rows, s, options, [&](const ResultTable& part) {
                        ++parts;
                        EXPECT_EQ(part.elementCount, whole.elementCount);
                        if (budget != 0) {
                            EXPECT_LE(part.rowCount(), budget) << context;
                        }
                        joined.numbers.insert(joined.numbers.end(), part.numbers.begin(),
                                              part.numbers.end());
                        joined.counts.insert(joined.counts.end(), part.counts.begin(),
                                             part.counts.end());
                    });
                } catch (const RowBudgetExceeded& stop) {
                    // Only where one lookup of the inner levels holds more.
                    EXPECT_FALSE(walkEveryLevel) << context;
                    EXPECT_EQ(stop.budget(), budget);
                    // The rows before it are the whole table's first rows.
                    ASSERT_LE(joined.rowCount(), whole.rowCount());
                    for (std::size_t i = 0; i < joined.numbers.size(); ++i)
                        ASSERT_EQ(joined.numbers[i], whole.numbers[i]) << context;
                    continue;
                }
                expectSameRows(joined, whole, context);
                if (budget == 0 || budget >= whole.rowCount()) {
                    EXPECT_EQ(parts, 1u) << context;
                }
            }
}

} // namespace
} // namespace molvex

namespace molvex {
namespace {

// The Out array's name field holds 19 bytes: a longer name is cut before a
// whole character, never inside a UTF-8 sequence.
TEST(PrepareSearch, NamesAreCutBetweenCharacters) {
    std::string accented;
    for (int i = 0; i < 15; ++i)
        accented += "\u00e9"; // 30 bytes
    const struct {
        std::string name;
        std::string stored;
    } cases[] = {{accented, accented.substr(0, 18)},
                 {"a" + accented, "a" + accented.substr(0, 18)},
                 {std::string(19, 'x'), std::string(19, 'x')},
                 {std::string(25, 'x'), std::string(19, 'x')}};
    for (const auto& c : cases) {
        const PreparedSearch prepared = prepareSearch({{c.name, 2, 12.0, 0, 1}}, at(100, 5));
        EXPECT_EQ(std::string(prepared.out[0].name), c.stored) << c.name;
    }
}

} // namespace
} // namespace molvex

namespace molvex {
namespace {

// Masses whose sums would leave a double's range, and charges beyond any
// ion's, are refused with a message before the search; the edges
// themselves are searched.
TEST(SearchLimits, MassesAndChargesBeyondSoundArithmeticAreRefused) {
    const std::vector<ElementRow> chno = {element("C", 0, -1), element("H", 0, -1),
                                          element("N", 0, -1), element("O", 0, -1)};
    auto with = [](double mass, double ppm, double windowU, int charge) {
        SearchSettings s = at(mass, ppm);
        s.toleranceU = windowU;
        s.charge = charge;
        return s;
    };
    const struct {
        const char* title;
        std::vector<ElementRow> rows;
        SearchSettings settings;
        std::string refused;
    } cases[] = {
        {"m/z 1e12", chno, with(1e12, 5, 0, 0), ""},
        {"m/z 3e307", chno, with(3e307, 5, 0, 0),
         "the measured m/z 3e+307 is above 1000000000000, the largest searched"},
        {"m/z 1e308 at a million ppm", chno, with(1e308, 1000000, 0, 0),
         "the measured m/z 1e+308 is above 1000000000000, the largest searched"},
        {"m/z infinite", chno, with(INFINITY, 5, 0, 0),
         "the measured m/z inf is above 1000000000000, the largest searched"},
        {"window 1e13 u", chno, with(100, 5, 1e13, 0),
         "the absolute window of 1e+13 u is wider than 1000000000000 u, the widest searched"},
        {"element of 1e12 u",
         {element("C", 0, -1), {"Heavy", 2, 1e12, 0, 2}},
         with(100, 5, 0, 0),
         ""},
        {"element of 1e308 u",
         {element("C", 0, -1), {"Heavy", 2, 1e308, 0, 2}},
         with(100, 5, 0, 0),
         "the exact mass of \"Heavy\" is 1e+308 u, above 1000000000000 u, the largest searched"},
        {"charge 100", chno, with(100, 5, 0, 100), ""},
        {"charge -100", chno, with(100, 5, 0, -100), ""},
        {"charge 101", chno, with(100, 5, 0, 101),
         "the charge 101 is beyond what an ion can carry (at most 100 either way)"},
        {"charge of the lowest int", chno, with(100, 5, 0, std::numeric_limits<int>::min()),
         "the charge -2147483648 is beyond what an ion can carry (at most 100 either way)"},
        {"a long name quoted in part",
         {{std::string(80, 'n'), 2, -1, 0, 2}},
         with(100, 5, 0, 0),
         "the exact mass of \"" + std::string(57, 'n') + "...\" must be a number above zero"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(validateSearch(c.rows, c.settings), c.refused) << c.title;
    // The edges run, and quickly: the window's arithmetic stays finite.
    EXPECT_EQ(runSearch(chno, with(1e12, 5, 0, 0), {1, nullptr, {}}).rowCount(), 0u);
    EXPECT_EQ(automaticMaximum(1e308, 1e6, 0, 12.0), 2147483647); // M p overflows: still the top
    EXPECT_EQ(windowHalfWidthU(with(1e308, 1e6, 0, 0)), 1e308);
}

} // namespace
} // namespace molvex
