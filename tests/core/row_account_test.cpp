// One row budget shared by many searches at once: each search's rows are
// those it finds alone, the rows held together stay within the budget, and
// every row charged is given back.
#include "core/chemistry/catalogue.h"
#include "core/search/search.h"
#include "core/threads/worker_pool.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace molvex {
namespace {

ElementRow element(const char* symbol, int min, int max) {
    const PeriodicEntry* entry = findCatalogueElement(symbol);
    return {entry->name, entry->valence, entry->exactMassU, min, max};
}

const std::vector<ElementRow> kRows = {element("C", 0, 60), element("H", 0, 120),
                                       element("N", 0, 12), element("O", 0, 20),
                                       element("S", 0, 3)};

SearchSettings at(double mass) {
    SearchSettings s;
    s.massMz = mass;
    s.tolerancePpm = 100;
    s.showAll = true;
    return s;
}

void expectSameRows(const ResultTable& got, const ResultTable& alone, const std::string& context) {
    ASSERT_EQ(got.rowCount(), alone.rowCount()) << context;
    for (std::size_t i = 0; i < got.numbers.size(); ++i)
        ASSERT_EQ(got.numbers[i], alone.numbers[i]) << context << " row " << i / 4;
    ASSERT_EQ(got.counts, alone.counts) << context;
}

// Twenty masses on eight threads, a budget that holds the largest search
// but not three at once: every search gives its own rows, the rows held
// together never pass the budget, and the account ends empty. A search
// larger than the budget stops with the budget's message, as alone, and
// the others still get their rows.
TEST(RowAccount, SearchesOnManyThreadsShareOneBudgetAndKeepTheirOwnRows) {
    std::vector<double> masses;
    for (int i = 0; i < 20; ++i)
        masses.push_back(850 + 3.7 * i);
    const SearchBatch batch(kRows, at(masses.back()), masses.size());
    std::vector<ResultTable> alone;
    std::size_t largest = 0, total = 0;
    for (const double mass : masses) {
        alone.push_back(batch.search(at(mass), {1, nullptr, {}}));
        largest = std::max(largest, alone.back().rowCount());
        total += alone.back().rowCount();
    }
    ASSERT_GT(largest, 1000u);
    ASSERT_GT(total, 3 * largest);
    const std::size_t heavy = 7; // searched at a far wider window: more rows than the budget
    SearchSettings wide = at(masses[heavy]);
    wide.tolerancePpm = 2000;
    const std::size_t wideRows = runSearch(kRows, wide, {1, nullptr, {}}).rowCount();
    ASSERT_GT(wideRows, largest + largest / 2);

    RowAccount account(largest + largest / 2);
    std::mutex mutex;
    std::vector<std::string> stopped;
    runTasks(masses.size(), 8, [&](std::size_t i) {
        SearchOptions options{1, nullptr, {}};
        options.account = &account;
        if (i == heavy) {
            try {
                batch.search(wide, options);
                ADD_FAILURE() << "the search over the budget did not stop";
            } catch (const RowBudgetExceeded& stop) {
                const std::lock_guard lock(mutex);
                stopped.push_back(stop.what());
            }
            return;
        }
        const ResultTable rows = batch.search(at(masses[i]), options);
        EXPECT_LE(account.held(), account.budget());
        expectSameRows(rows, alone[i], "mass " + std::to_string(masses[i]));
    });
    EXPECT_EQ(stopped, std::vector<std::string>{"more than " + std::to_string(account.budget()) +
                                                " compositions fit; narrow the elements, their "
                                                "maxima or the tolerance"});
    EXPECT_LE(account.mostHeld(), account.budget());
    EXPECT_GT(account.mostHeld(), largest); // the budget was shared, not one search at a time
    EXPECT_EQ(account.held(), 0u);
}

// The rows of a table stay charged while it or a copy of it lives; streamed
// parts while the sink holds them. Streamed through a budget smaller than
// the search, the parts join to the search's rows.
TEST(RowAccount, RowsStayChargedWhileATableHoldsThem) {
    RowAccount account(1000000);
    SearchOptions options{2, nullptr, {}};
    options.account = &account;
    auto table = std::make_unique<ResultTable>(runSearch(kRows, at(870), options));
    ASSERT_GT(table->rowCount(), 100u);
    EXPECT_EQ(account.held(), table->rowCount());
    auto copy = std::make_unique<ResultTable>(*table);
    table.reset();
    EXPECT_EQ(account.held(), copy->rowCount());
    copy.reset();
    EXPECT_EQ(account.held(), 0u);

    const ResultTable whole = runSearch(kRows, at(870), {1, nullptr, {}});
    RowAccount small(whole.rowCount() / 5);
    options.account = &small;
    ResultTable joined;
    joined.elementCount = whole.elementCount;
    streamSearch(kRows, at(870), options, [&](const ResultTable& part) {
        EXPECT_EQ(small.held(), part.rowCount());
        EXPECT_LE(part.rowCount(), small.budget());
        joined.numbers.insert(joined.numbers.end(), part.numbers.begin(), part.numbers.end());
        joined.counts.insert(joined.counts.end(), part.counts.begin(), part.counts.end());
    });
    expectSameRows(joined, whole, "streamed in parts");
    EXPECT_EQ(small.held(), 0u);
}

} // namespace
} // namespace molvex
