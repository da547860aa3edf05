// The production search against the literal enumeration, row for row and in
// order, over seeded random element sets, masses, tolerances, charges and
// switches; and a batch of masses against a search per mass.
#include "core/chemistry/catalogue.h"
#include "core/search/search.h"
#include "literal_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>

namespace molvex {
namespace {

std::vector<ElementRow> elementPool() {
    std::vector<ElementRow> pool;
    for (const char* symbol : {"C", "H", "N", "O", "S", "P", "F", "Cl", "Br", "Si", "Na", "K", "I",
                               "B", "He", "Fe", "Se"})
        if (const PeriodicEntry* entry = findCatalogueElement(symbol))
            pool.push_back(
                {entry->name, entry->valence == -1 ? 2 : entry->valence, entry->exactMassU, 0, -1});
    for (const CommonIsotope& isotope : commonIsotopes())
        pool.push_back({isotope.name, isotope.valence, isotope.exactMassU, 0, -1});
    return pool;
}

struct RandomCase {
    std::vector<ElementRow> rows;
    SearchSettings settings;
    std::string describe() const {
        std::ostringstream text;
        text.precision(17);
        text << "M=" << settings.massMz << " p=" << settings.tolerancePpm
             << " z=" << settings.charge << " maxDbe=" << settings.maxDbe
             << " radicals=" << settings.allowRadicals << " all=" << settings.showAll << " rows:";
        for (const ElementRow& row : rows)
            text << " " << row.name << "[" << row.min << "," << row.max << "]v" << row.valence;
        return text.str();
    }
};

// Keeps the literal enumeration cheap: caps the product of the level ranges.
void limitWork(RandomCase& c, std::mt19937& random, double budget) {
    const SearchSettings& s = c.settings;
    for (;;) {
        std::vector<std::size_t> order(c.rows.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](auto x, auto y) {
            return c.rows[x].exactMassU < c.rows[y].exactMassU;
        });
        double product = 1;
        std::size_t widest = order.size() > 1 ? order[1] : order[0];
        double widestRange = -1;
        for (std::size_t i = 1; i < order.size(); ++i) {
            ElementRow& row = c.rows[order[i]];
            const int max = row.max < 0 ? automaticMaximum(s.massMz, s.tolerancePpm, s.charge,
                                                           row.exactMassU, s.toleranceU)
                                        : row.max;
            const double range = std::max(1.0, static_cast<double>(max - row.min + 1));
            product *= range;
            if (range > widestRange) {
                widestRange = range;
                widest = order[i];
            }
        }
        if (product <= budget || widestRange <= 2)
            return;
        ElementRow& row = c.rows[widest];
        row.max = row.min + static_cast<int>(widestRange / 2) - 1 +
                  static_cast<int>(std::uniform_int_distribution<int>(0, 1)(random));
    }
}

RandomCase randomCase(std::mt19937& random, const std::vector<ElementRow>& pool) {
    auto uniform = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(random);
    };
    auto chance = [&](double p) { return uniform(0, 1) < p; };
    auto integer = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    RandomCase c;
    std::vector<ElementRow> shuffled = pool;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    const int n = integer(2, 8);
    c.rows.assign(shuffled.begin(), shuffled.begin() + n);
    const bool wide =
        chance(0.12); // tolerances near the lightest mass: the second candidate matters
    c.settings.massMz = wide ? uniform(50, 300) : uniform(50, 1500);
    c.settings.tolerancePpm = wide ? uniform(1000, 20000) : uniform(0.5, 20);
    c.settings.charge = integer(-3, 3);
    c.settings.allowRadicals = chance(0.5);
    c.settings.showAll = chance(0.5);
    const double dbeChoices[] = {100, 100, 6, 0, 2.5, -1, 1e9};
    c.settings.maxDbe = dbeChoices[integer(0, 6)];
    for (ElementRow& row : c.rows) {
        if (chance(0.2))
            row.min = integer(1, 3);
        if (chance(0.03))
            row.min = -integer(1, 2);
        if (chance(0.5))
            row.max = row.min + integer(0, 30);
        if (chance(0.02))
            row.max = row.min - 1;
    }
    limitWork(c, random, wide ? 2e4 : 2e5);
    return c;
}

void expectSameRows(const ResultTable& fast, const ResultTable& literal,
                    const std::string& context) {
    ASSERT_EQ(fast.rowCount(), literal.rowCount()) << context;
    ASSERT_EQ(fast.elementCount, literal.elementCount);
    for (std::size_t i = 0; i < fast.numbers.size(); ++i)
        ASSERT_EQ(fast.numbers[i], literal.numbers[i]) << context << " row " << i / 4;
    ASSERT_EQ(fast.counts, literal.counts) << context;
}

TEST(SearchDifferential, SameRowsInTheSameOrderAsTheLiteralEnumeration) {
    const std::vector<ElementRow> pool = elementPool();
    std::size_t totalRows = 0, casesWithRows = 0;
    for (unsigned seed = 1; seed <= 2000; ++seed) {
        std::mt19937 random(seed);
        const RandomCase c = randomCase(random, pool);
        const std::string context = "seed " + std::to_string(seed) + ": " + c.describe();
        ASSERT_EQ(validateSearch(c.rows, c.settings), "") << context;
        const ResultTable literal = testing::literalSearch(c.rows, c.settings);
        expectSameRows(runSearch(c.rows, c.settings, {1, nullptr, {}}), literal, context);
        if (seed % 5 == 0)
            expectSameRows(runSearch(c.rows, c.settings, {3, nullptr, {}}), literal,
                           context + " (3 threads)");
        SearchOptions walkOnly{1, nullptr, {}};
        walkOnly.innerTableLimit = seed % 2 == 0 ? 0 : 64; // every level walked, or a small table
        expectSameRows(runSearch(c.rows, c.settings, walkOnly), literal,
                       context + " (table limit)");
        totalRows += literal.rowCount();
        casesWithRows += literal.rowCount() != 0;
    }
    // The cases must exercise acceptance, not only rejection.
    EXPECT_GT(casesWithRows, 500u);
    EXPECT_GT(totalRows, 7000u);
}

// An absolute window (u), wider than the ppm one, narrower, or alone: the
// same rows as the literal enumeration; a narrower one changes no double of
// the ppm search.
TEST(SearchDifferential, AbsoluteWindowsGiveTheLiteralEnumerationsRows) {
    const std::vector<ElementRow> pool = elementPool();
    std::size_t absoluteRows = 0;
    for (unsigned seed = 1; seed <= 600; ++seed) {
        std::mt19937 random(seed);
        RandomCase c = randomCase(random, pool);
        const double ppmHalfWidth = c.settings.massMz * c.settings.tolerancePpm / PPM_SCALE;
        const double factor = std::uniform_real_distribution<double>(1.05, 4.0)(random);
        const int kind = static_cast<int>(seed % 3);
        if (kind == 0) { // wider than the ppm window
            c.settings.toleranceU = ppmHalfWidth * factor;
        } else if (kind == 1) { // narrower: the ppm window holds
            c.settings.toleranceU = ppmHalfWidth / factor;
        } else { // alone, as --mda without --ppm
            c.settings.toleranceU = ppmHalfWidth * factor;
            c.settings.tolerancePpm = 0;
        }
        limitWork(c, random, 2e5);
        std::ostringstream context;
        context.precision(17);
        context << "seed " << seed << " toleranceU=" << c.settings.toleranceU << " "
                << c.describe();
        const ResultTable fast = runSearch(c.rows, c.settings, {1, nullptr, {}});
        expectSameRows(fast, testing::literalSearch(c.rows, c.settings), context.str());
        if (kind == 1) {
            SearchSettings ppmOnly = c.settings;
            ppmOnly.toleranceU = 0;
            expectSameRows(fast, runSearch(c.rows, ppmOnly, {1, nullptr, {}}),
                           context.str() + " (against the ppm window alone)");
        } else {
            absoluteRows += fast.rowCount();
        }
        for (std::size_t r = 0; r < fast.rowCount(); ++r)
            ASSERT_LT(std::fabs(fast.formulaMass(r) - c.settings.massMz),
                      windowHalfWidthU(c.settings))
                << context.str();
    }
    EXPECT_GT(absoluteRows, 2000u);
}

// A realistic search with every maximum automatic, as a user meets it: the
// inner table, its mass pruning and the DBE bands all at work.
TEST(SearchDifferential, SevenAutomaticElementsAtSixHundredFifty) {
    std::vector<ElementRow> rows;
    for (const char* symbol : {"C", "H", "N", "O", "P", "S", "Cl"})
        if (const PeriodicEntry* entry = findCatalogueElement(symbol))
            rows.push_back({entry->name, entry->valence, entry->exactMassU, 0, -1});
    SearchSettings s;
    s.massMz = 650;
    s.tolerancePpm = 5;
    for (bool radicals : {false, true}) {
        s.allowRadicals = radicals;
        const ResultTable literal = testing::literalSearch(rows, s);
        ASSERT_GT(literal.rowCount(), 1000u);
        expectSameRows(runSearch(rows, s, {1, nullptr, {}}), literal, "one thread");
        expectSameRows(runSearch(rows, s, {4, nullptr, {}}), literal, "four threads");
    }
}

// Long enough (tens of milliseconds) for the search to share its work
// with helper threads.
TEST(SearchDifferential, OutputDoesNotDependOnTheThreadCount) {
    const std::pair<const char*, int> limits[] = {{"C", 125}, {"H", 250}, {"N", 20}, {"O", 40},
                                                  {"P", 6},   {"S", 6},   {"Cl", 6}, {"Br", 4}};
    std::vector<ElementRow> rows;
    for (const auto& [symbol, max] : limits)
        if (const PeriodicEntry* entry = findCatalogueElement(symbol))
            rows.push_back({entry->name, entry->valence, entry->exactMassU, 0, max});
    SearchSettings s;
    s.massMz = 1500;
    s.tolerancePpm = 5;
    const ResultTable one = runSearch(rows, s, {1, nullptr, {}});
    ASSERT_GT(one.rowCount(), 50000u);
    for (unsigned threads : {2u, 7u, 16u})
        expectSameRows(runSearch(rows, s, {threads, nullptr, {}}), one,
                       std::to_string(threads) + " threads");
}

// The parts streamSearch (or a batch's stream) hands its sink, and whether
// it stopped at the budget.
struct StreamedParts {
    std::vector<ResultTable> parts;
    bool budgetExceeded = false;
};

template <class Stream> StreamedParts collectParts(Stream&& stream) {
    StreamedParts streamed;
    try {
        stream([&](const ResultTable& part) { streamed.parts.push_back(part); });
    } catch (const RowBudgetExceeded&) {
        streamed.budgetExceeded = true;
    }
    return streamed;
}

void expectSameParts(const StreamedParts& batch, const StreamedParts& own,
                     const std::string& context) {
    ASSERT_EQ(batch.budgetExceeded, own.budgetExceeded) << context;
    ASSERT_EQ(batch.parts.size(), own.parts.size()) << context;
    for (std::size_t i = 0; i < own.parts.size(); ++i)
        expectSameRows(batch.parts[i], own.parts[i], context + " part " + std::to_string(i));
}

// A batch of masses over one random element set, sized for its largest mass
// (the case's own) and for many searches, so that its shared table spans
// more levels than each search's own would, with automatic maxima up to
// the largest mass's: every mass gets the rows of its own search, in
// order. Masses above the largest, and settings the batch was not made
// for, take the fallback of a table of their own, with the same result.
TEST(SearchDifferential, BatchGivesEveryMassTheRowsOfItsOwnSearch) {
    const std::vector<ElementRow> pool = elementPool();
    std::size_t totalRows = 0, casesWithRows = 0;
    for (unsigned seed = 1; seed <= 600; ++seed) {
        std::mt19937 random(seed);
        RandomCase c = randomCase(random, pool);
        if (seed % 4 == 0) // automatic maxima above a minimum
            for (ElementRow& row : c.rows)
                if (row.max < 0 && row.min == 0)
                    row.min = std::uniform_int_distribution<int>(1, 2)(random);
        const SearchSettings& largest = c.settings;
        SearchOptions batchOptions;
        batchOptions.innerTableLimit = seed % 5 == 4 ? 64 : seed % 7 == 6 ? 0 : 262144;
        const std::size_t searches = seed % 3 == 0 ? 2 : 100000;
        const SearchBatch batch(c.rows, largest, searches, batchOptions);
        std::vector<SearchSettings> queries;
        queries.push_back(largest);
        auto uniform = [&](double lo, double hi) {
            return std::uniform_real_distribution<double>(lo, hi)(random);
        };
        for (int i = 0; i < 6; ++i) {
            SearchSettings s = largest;
            s.massMz = largest.massMz * uniform(0.25, 1.0);
            queries.push_back(s);
        }
        SearchSettings heavier = largest; // beyond the batch: its own table
        heavier.massMz = largest.massMz * uniform(1.0, 1.3);
        queries.push_back(heavier);
        SearchSettings wider = largest;
        wider.massMz = largest.massMz * uniform(0.5, 1.0);
        wider.tolerancePpm = largest.tolerancePpm * 2;
        queries.push_back(wider);
        for (std::size_t q = 0; q < queries.size(); ++q) {
            RandomCase one = c;
            one.settings = queries[q];
            const std::string context = "seed " + std::to_string(seed) + " query " +
                                        std::to_string(q) + ": " + one.describe();
            ASSERT_EQ(validateSearch(c.rows, queries[q]), "") << context;
            const ResultTable own = runSearch(c.rows, queries[q], {1, nullptr, {}});
            expectSameRows(batch.search(queries[q], {1, nullptr, {}}), own, context);
            if (seed % 5 == 0 && q == 1)
                expectSameRows(batch.search(queries[q], {3, nullptr, {}}), own,
                               context + " (3 threads)");
            if (q == 2 && own.rowCount() > 1) {
                // A budget below the rows: the same parts, or the same stop.
                SearchOptions budget{1, nullptr, {}};
                budget.maxRows = std::max<std::size_t>(1, own.rowCount() / 3);
                expectSameParts(
                    collectParts([&](const auto& sink) { batch.stream(queries[q], budget, sink); }),
                    collectParts(
                        [&](const auto& sink) { streamSearch(c.rows, queries[q], budget, sink); }),
                    context + " (streamed, budget " + std::to_string(budget.maxRows) + ")");
            }
            totalRows += own.rowCount();
            casesWithRows += own.rowCount() != 0;
        }
    }
    EXPECT_GT(casesWithRows, 1000u);
    EXPECT_GT(totalRows, 300000u);
}

// The parts joined, and whether the stream stopped at the budget.
struct JoinedStream {
    ResultTable rows;
    std::vector<std::size_t> partRows;
    bool budgetExceeded = false;
    StreamReport report;
};

// Takes a streamed search's calls from any thread, checks their order per
// task and joins the tasks' parts in task order: up to the first task that
// ended incomplete (its parts before the stop included), or all of them.
class JoiningSink final : public StreamSink {
  public:
    explicit JoiningSink(int elementCount) : elementCount_(elementCount) {}
    void begin(std::size_t task) override {
        const std::lock_guard lock(mutex_);
        EXPECT_TRUE(tasks_.emplace(task, Task{}).second) << "task " << task << " begun twice";
    }
    void rows(std::size_t task, const ResultTable& part) override {
        const std::lock_guard lock(mutex_);
        EXPECT_EQ(part.elementCount, elementCount_);
        EXPECT_GT(part.rowCount(), 0u) << "an empty part";
        const auto at = tasks_.find(task);
        ASSERT_TRUE(at != tasks_.end() && !at->second.ended)
            << "rows of task " << task << " outside it";
        at->second.parts.push_back(part);
    }
    void end(std::size_t task, bool complete) override {
        const std::lock_guard lock(mutex_);
        const auto at = tasks_.find(task);
        ASSERT_TRUE(at != tasks_.end() && !at->second.ended) << "task " << task << " ended twice";
        at->second.ended = true;
        at->second.complete = complete;
    }
    // Every task begun was ended; the tasks before the first incomplete one
    // are all there.
    void joinInto(JoinedStream& joined) const {
        joined.rows.elementCount = elementCount_;
        std::size_t expected = 0;
        for (const auto& [task, state] : tasks_) {
            EXPECT_TRUE(state.ended) << "task " << task << " never ended";
            if (task != expected)
                break; // after an incomplete task: tasks that began while it stopped
            for (const ResultTable& part : state.parts) {
                joined.partRows.push_back(part.rowCount());
                joined.rows.numbers.insert(joined.rows.numbers.end(), part.numbers.begin(),
                                           part.numbers.end());
                joined.rows.counts.insert(joined.rows.counts.end(), part.counts.begin(),
                                          part.counts.end());
            }
            if (!state.complete)
                break;
            ++expected;
        }
        if (!joined.budgetExceeded && joined.report.tasks != 0) {
            EXPECT_EQ(expected, joined.report.tasks) << "tasks missing from a whole stream";
        }
    }

  private:
    struct Task {
        std::vector<ResultTable> parts;
        bool ended = false;
        bool complete = false;
    };
    int elementCount_;
    std::mutex mutex_;
    std::map<std::size_t, Task> tasks_;
};

template <class Stream> JoinedStream joinStream(int elementCount, Stream&& stream) {
    JoinedStream joined;
    JoiningSink sink(elementCount);
    try {
        joined.report = stream(sink);
    } catch (const RowBudgetExceeded&) {
        joined.budgetExceeded = true;
    }
    sink.joinInto(joined);
    return joined;
}

// The parts of streamSearch joined, for comparison.
JoinedStream joinCut(int elementCount, const RandomCase& c, const SearchOptions& options) {
    JoinedStream joined;
    joined.rows.elementCount = elementCount;
    try {
        streamSearch(c.rows, c.settings, options, [&](const ResultTable& part) {
            joined.partRows.push_back(part.rowCount());
            joined.rows.numbers.insert(joined.rows.numbers.end(), part.numbers.begin(),
                                       part.numbers.end());
            joined.rows.counts.insert(joined.rows.counts.end(), part.counts.begin(),
                                      part.counts.end());
        });
    } catch (const RowBudgetExceeded&) {
        joined.budgetExceeded = true;
    }
    return joined;
}

// Streamed as found, on one thread or many, with the run's own table or a
// batch's shared one, with small tables or none: the parts joined are
// runSearch's rows, row for row. Under a budget below the rows the stream
// writes the same rows as streamSearch before it stops, or all of them.
TEST(SearchDifferential, PartsStreamedAsFoundJoinToTheSearchsRows) {
    const std::vector<ElementRow> pool = elementPool();
    std::size_t totalRows = 0, casesWithRows = 0, stopped = 0, manyParts = 0;
    for (unsigned seed = 1; seed <= 500; ++seed) {
        std::mt19937 random(seed);
        const RandomCase c = randomCase(random, pool);
        const std::string context = "seed " + std::to_string(seed) + ": " + c.describe();
        ASSERT_EQ(validateSearch(c.rows, c.settings), "") << context;
        const ResultTable whole = runSearch(c.rows, c.settings, {1, nullptr, {}});
        const int width =
            whole.elementCount == 0 ? static_cast<int>(c.rows.size()) : whole.elementCount;
        const unsigned threadChoices[] = {1, 2, 3, 8, 16};
        const unsigned threads = threadChoices[seed % 5];
        SearchOptions options{threads, nullptr, {}};
        options.innerTableLimit = seed % 7 == 3 ? 0 : seed % 7 == 5 ? 64 : 262144;
        const std::string with = context + " (" + std::to_string(threads) +
                                 " threads, table limit " +
                                 std::to_string(options.innerTableLimit) + ")";
        const JoinedStream own = joinStream(width, [&](StreamSink& sink) {
            return streamSearchAsFound(c.rows, c.settings, options, sink);
        });
        ASSERT_FALSE(own.budgetExceeded) << with;
        expectSameRows(own.rows, whole, with);
        manyParts += own.partRows.size() > 1;
        if (seed % 3 == 0) {
            const SearchBatch batch(c.rows, c.settings, 1000, options);
            SearchSettings lighter = c.settings;
            lighter.massMz *= 0.8;
            for (const SearchSettings& s : {c.settings, lighter}) {
                const ResultTable expected = runSearch(c.rows, s, {1, nullptr, {}});
                const JoinedStream shared = joinStream(
                    width, [&](StreamSink& sink) { return batch.streamAsFound(s, options, sink); });
                ASSERT_FALSE(shared.budgetExceeded) << with << " (batch)";
                expectSameRows(shared.rows, expected, with + " (batch)");
            }
        }
        if (whole.rowCount() > 1) {
            SearchOptions budget = options;
            budget.maxRows = std::max<std::size_t>(1, whole.rowCount() / (seed % 2 == 0 ? 3 : 40));
            const JoinedStream found = joinStream(width, [&](StreamSink& sink) {
                return streamSearchAsFound(c.rows, c.settings, budget, sink);
            });
            const JoinedStream cut = joinCut(width, c, budget);
            const std::string limited = with + " (budget " + std::to_string(budget.maxRows) + ")";
            ASSERT_EQ(found.budgetExceeded, cut.budgetExceeded) << limited;
            expectSameRows(found.rows, cut.rows, limited);
            for (std::size_t rows : found.partRows)
                EXPECT_LE(rows, budget.maxRows) << limited;
            stopped += found.budgetExceeded;
        }
        totalRows += whole.rowCount();
        casesWithRows += whole.rowCount() != 0;
    }
    EXPECT_GT(casesWithRows, 100u);
    EXPECT_GT(totalRows, 50000u);
    EXPECT_GT(manyParts, 50u);
    EXPECT_GT(stopped, 0u);
}

// A search of many tasks streamed as found holds at most one task per
// thread at a time, and at most the rows of that many parts, far fewer than
// the whole search's; a sink that throws ends the stream, and so does a
// cancel from the sink.
TEST(SearchDifferential, StreamAsFoundHoldsOneTaskPerThread) {
    std::vector<ElementRow> rows;
    for (const char* symbol : {"C", "H", "N", "O", "P", "S"})
        if (const PeriodicEntry* entry = findCatalogueElement(symbol))
            rows.push_back({entry->name, entry->valence, entry->exactMassU, 0, -1});
    SearchSettings s;
    s.massMz = 2500;
    s.tolerancePpm = 2;
    s.showAll = true;
    s.maxDbe = 10000;
    const ResultTable whole = runSearch(rows, s, {1, nullptr, {}});
    ASSERT_GT(whole.rowCount(), 100000u);
    for (unsigned threads : {1u, 2u, 4u, 16u}) {
        const std::string context = std::to_string(threads) + " threads";
        const JoinedStream streamed = joinStream(whole.elementCount, [&](StreamSink& sink) {
            return streamSearchAsFound(rows, s, {threads, nullptr, {}}, sink);
        });
        expectSameRows(streamed.rows, whole, context);
        const StreamReport& report = streamed.report;
        EXPECT_EQ(report.threads, threads) << context;
        EXPECT_GT(report.tasks, 4u * threads) << context;
        EXPECT_GE(report.mostTasksHeld, 1u) << context;
        EXPECT_LE(report.mostTasksHeld, threads) << context;
        std::vector<std::size_t> largest = streamed.partRows;
        std::sort(largest.rbegin(), largest.rend());
        largest.resize(std::min<std::size_t>(largest.size(), threads));
        std::size_t heldRows = 0;
        for (std::size_t r : largest)
            heldRows += r;
        EXPECT_LE(report.mostRowsHeld, heldRows) << context;
        EXPECT_LT(report.mostRowsHeld, whole.rowCount() / 2) << context;
    }

    // A sink whose third part throws: the exception reaches the caller, and
    // every task begun has ended (the failing one incomplete).
    struct Failing final : StreamSink {
        std::mutex mutex;
        std::size_t parts = 0, begun = 0, ended = 0, incomplete = 0;
        void begin(std::size_t) override {
            const std::lock_guard lock(mutex);
            ++begun;
        }
        void rows(std::size_t, const ResultTable&) override {
            const std::lock_guard lock(mutex);
            if (++parts == 3)
                throw std::runtime_error("sink failed");
        }
        void end(std::size_t, bool complete) override {
            const std::lock_guard lock(mutex);
            ++ended;
            incomplete += !complete;
        }
    } failing;
    EXPECT_THROW(streamSearchAsFound(rows, s, {8, nullptr, {}}, failing), std::runtime_error);
    EXPECT_GE(failing.parts, 3u);
    EXPECT_EQ(failing.ended, failing.begun);
    EXPECT_GE(failing.incomplete, 1u);

    // Cancelled from the sink: only the tasks under way then still end,
    // and the stream returns.
    struct Cancelling final : StreamSink {
        std::atomic<bool> cancel{false};
        std::atomic<std::size_t> parts{0}, begun{0}, ended{0};
        void begin(std::size_t) override { ++begun; }
        void rows(std::size_t, const ResultTable&) override {
            ++parts;
            cancel = true;
        }
        void end(std::size_t, bool) override { ++ended; }
    } cancelling;
    const StreamReport report =
        streamSearchAsFound(rows, s, {8, &cancelling.cancel, {}}, cancelling);
    EXPECT_GE(cancelling.parts.load(), 1u);
    EXPECT_LE(cancelling.parts.load(), 8u);
    EXPECT_EQ(cancelling.ended.load(), cancelling.begun.load());
    EXPECT_LT(cancelling.begun.load(), report.tasks);
}

std::vector<double> spreadMasses(double from, double to, int count, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<double> masses;
    for (int i = 0; i < count; ++i)
        masses.push_back(
            std::round(std::uniform_real_distribution<double>(from, to)(random) * 1e4) / 1e4);
    return masses;
}

// Realistic batches: the PFAS Extended preset at its own settings (C and H
// automatic, the other levels fixed) and CHNOPS with every maximum
// automatic, inner levels included.
TEST(SearchDifferential, BatchesOfPresetAndAutomaticElementsGiveEachMassItsRows) {
    std::vector<ElementRow> pfas;
    for (const PresetEntry& entry : presetPfasExtended().entries)
        pfas.push_back({entry.name, entry.valence, entry.exactMassU, entry.min, entry.max});
    SearchSettings pfasSettings;
    pfasSettings.tolerancePpm = presetPfasExtended().settings.tolerancePpm;
    pfasSettings.maxDbe = presetPfasExtended().settings.maxDbe;
    pfasSettings.charge = presetPfasExtended().settings.charge;
    std::vector<ElementRow> chnops;
    for (const char* symbol : {"C", "H", "N", "O", "P", "S"})
        if (const PeriodicEntry* entry = findCatalogueElement(symbol))
            chnops.push_back({entry->name, entry->valence, entry->exactMassU, 0, -1});
    SearchSettings chnopsSettings;
    chnopsSettings.tolerancePpm = 3;
    struct Batch {
        const char* name;
        const std::vector<ElementRow>& rows;
        SearchSettings settings;
        std::vector<double> masses;
    };
    const Batch batches[] = {
        {"PFAS Extended", pfas, pfasSettings, spreadMasses(300, 1000, 40, 7)},
        {"CHNOPS automatic", chnops, chnopsSettings, spreadMasses(200, 700, 30, 8)}};
    for (const Batch& b : batches) {
        SearchSettings largest = b.settings;
        largest.massMz = *std::max_element(b.masses.begin(), b.masses.end());
        const SearchBatch batch(b.rows, largest, 1000);
        std::size_t rows = 0;
        for (double mass : b.masses) {
            SearchSettings s = b.settings;
            s.massMz = mass;
            const ResultTable own = runSearch(b.rows, s, {1, nullptr, {}});
            expectSameRows(batch.search(s, {1, nullptr, {}}), own,
                           std::string(b.name) + " at " + std::to_string(mass));
            rows += own.rowCount();
        }
        EXPECT_GT(rows, 200u) << b.name;
    }
}

} // namespace
} // namespace molvex

namespace molvex {
namespace {

// A complete search tries every count of the lightest element inside the
// window: where the window is wider than half a step of that count, it
// finds the rows the closed form misses, exactly as the literal enumeration
// of every count does (on any thread count, streamed as found, in a batch);
// in narrower windows its rows are the plain search's.
TEST(SearchDifferential, CompleteSearchesTryEveryLightestCountInTheWindow) {
    const std::vector<ElementRow> pool = elementPool();
    std::size_t wideCases = 0, rowsTheClosedFormMisses = 0;
    for (unsigned seed = 1; seed <= 400; ++seed) {
        std::mt19937 random(seed);
        RandomCase c = randomCase(random, pool);
        double lightest = c.rows.front().exactMassU;
        for (const ElementRow& row : c.rows)
            lightest = std::min(lightest, row.exactMassU);
        const double step =
            c.settings.charge != 0 ? lightest / std::abs(c.settings.charge) : lightest;
        // Half-widths from a fifth of a step to three steps.
        c.settings.toleranceU = std::uniform_real_distribution<double>(0.2, 3.0)(random) * step;
        c.settings.toleranceU = std::min(c.settings.toleranceU, c.settings.massMz / 2);
        c.settings.complete = true;
        limitWork(c, random, 2e4);
        std::ostringstream context;
        context.precision(17);
        context << "seed " << seed << " toleranceU=" << c.settings.toleranceU << " "
                << c.describe();
        ASSERT_EQ(validateSearch(c.rows, c.settings), "") << context.str();
        const ResultTable literal = testing::literalSearch(c.rows, c.settings);
        const ResultTable fast = runSearch(c.rows, c.settings, {1, nullptr, {}});
        expectSameRows(fast, literal, context.str());
        if (seed % 4 == 0)
            expectSameRows(runSearch(c.rows, c.settings, {3, nullptr, {}}), literal,
                           context.str() + " (3 threads)");
        if (seed % 4 == 1) {
            const SearchBatch batch(c.rows, c.settings, 2);
            expectSameRows(batch.search(c.settings, {2, nullptr, {}}), literal,
                           context.str() + " (batch)");
        }
        SearchSettings plain = c.settings;
        plain.complete = false;
        const ResultTable closedForm = runSearch(c.rows, plain, {1, nullptr, {}});
        if (searchMayMissRows(c.rows, c.settings)) {
            ++wideCases;
            ASSERT_GE(fast.rowCount(), closedForm.rowCount()) << context.str();
            rowsTheClosedFormMisses += fast.rowCount() - closedForm.rowCount();
        } else {
            expectSameRows(fast, closedForm, context.str() + " (narrow: as the plain search)");
        }
    }
    EXPECT_GT(wideCases, 150u);
    EXPECT_GT(rowsTheClosedFormMisses, 500u);
}

// The case that shows it: water in a window of +-1 u over H 0-10, O 0-2.
TEST(SearchDifferential, ACompleteSearchFindsWaterWhereTheClosedFormMissesIt) {
    const PeriodicEntry* h = findCatalogueElement("H");
    const PeriodicEntry* o = findCatalogueElement("O");
    const std::vector<ElementRow> rows = {{h->name, h->valence, h->exactMassU, 0, 10},
                                          {o->name, o->valence, o->exactMassU, 0, 2}};
    SearchSettings s;
    s.massMz = 18.0;
    s.tolerancePpm = 0;
    s.toleranceU = 1.0;
    s.showAll = true;
    auto counts = [](const ResultTable& table) {
        std::vector<std::pair<int, int>> found;
        for (std::size_t r = 0; r < table.rowCount(); ++r)
            found.emplace_back(table.count(r, 0), table.count(r, 1));
        return found;
    };
    EXPECT_TRUE(searchMayMissRows(rows, s));
    const auto plain = counts(runSearch(rows, s));
    EXPECT_NE(std::find(plain.begin(), plain.end(), std::pair{1, 1}), plain.end()); // HO
    EXPECT_EQ(std::find(plain.begin(), plain.end(), std::pair{2, 1}), plain.end()); // no H2O
    s.complete = true;
    const auto complete = counts(runSearch(rows, s));
    EXPECT_EQ(complete, (std::vector<std::pair<int, int>>{{2, 1}, {1, 1}})); // H2O, HO
    s.toleranceU = 0.5;
    EXPECT_FALSE(searchMayMissRows(rows, s));
}

} // namespace
} // namespace molvex
