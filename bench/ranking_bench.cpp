// Chemical rules and isotope-pattern scores over the rows of a search of
// about a million rows: C H N O P S Cl Br, all automatic, at m/z 1500,
// 5 ppm (967,976 rows). Rows per second on one thread (argument 1) and on
// all cores (0). Run: build/bench/ranking_bench
#include "core/chemistry/catalogue.h"
#include "core/chemistry/chemical_rules.h"
#include "core/ranking/pattern_score.h"
#include "core/search/search.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace molvex;

const char* const kSymbols[] = {"C", "H", "N", "O", "P", "S", "Cl", "Br"};
constexpr double kMassMz = 1500.0, kTolerancePpm = 5.0;

struct Workload {
    std::vector<ColumnElement> columns;
    ResultTable table;
    std::vector<IsotopePeak> measured;
    std::size_t knownRow = 0;
};

// The search once, and a measured pattern made from one of its rows (an
// organic-looking one: the row whose counts are C80 H.. N.. O.. S1 Cl1).
const Workload& workload() {
    static const Workload w = [] {
        Workload made;
        std::vector<ElementRow> rows;
        for (const char* symbol : kSymbols)
            for (const PeriodicEntry& entry : periodicEntries())
                if (std::strcmp(entry.symbol, symbol) == 0) {
                    rows.push_back({entry.name, entry.valence, entry.exactMassU, 0, -1});
                    made.columns.push_back({symbol, 0, entry.valence, entry.exactMassU});
                }
        SearchSettings settings;
        settings.massMz = kMassMz;
        settings.tolerancePpm = kTolerancePpm;
        made.table = runSearch(rows, settings);
        const ChemicalRules rules = prepareChemicalRules(made.columns);
        for (std::size_t row = 0; row < made.table.rowCount(); ++row) {
            const auto counts = std::span(made.table.counts).subspan(row * 8, 8);
            if (counts[0] >= 75 && counts[5] == 1 && counts[6] == 1 &&
                passesChemicalRules(rules, counts, 0)) {
                made.knownRow = row;
                break;
            }
        }
        PatternOptions unit;
        unit.mergeMda = 100;
        unit.coverage = 0.99999;
        const auto known = std::span(made.table.counts).subspan(made.knownRow * 8, 8);
        for (const IsotopePeak& peak :
             isotopePattern(prepareIsotopeModel(made.columns), known, 0, unit))
            if (made.measured.size() < 5 && peak.mz >= made.table.formulaMass(made.knownRow) - 0.5)
                made.measured.push_back(peak);
        return made;
    }();
    return w;
}

PatternScorer scorerFor(const Workload& w) {
    PatternScorer scorer;
    preparePatternScorer(w.columns, w.measured, 0, {kTolerancePpm, 0}, scorer);
    return scorer;
}

void BM_ChemicalRules(benchmark::State& state) {
    const Workload& w = workload();
    const ChemicalRules rules = prepareChemicalRules(w.columns);
    std::size_t kept = 0;
    for (auto _ : state) {
        kept = rowsPassingChemicalRules(rules, w.table.rowCount(), tableRowCounts(w.table), 0,
                                        static_cast<unsigned>(state.range(0)))
                   .size();
        benchmark::DoNotOptimize(kept);
    }
    state.counters["kept"] = static_cast<double>(kept);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * w.table.rowCount()));
}

// Every row scored exactly (as the Results table's "Pattern Score" column).
void BM_ScoreEveryRow(benchmark::State& state) {
    const Workload& w = workload();
    const PatternScorer scorer = scorerFor(w);
    ScoreBatchOptions options;
    options.threads = static_cast<unsigned>(state.range(0));
    for (auto _ : state) {
        const std::vector<double> scores =
            scoreRows(scorer, w.table.rowCount(), tableRowCounts(w.table), options);
        benchmark::DoNotOptimize(scores.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * w.table.rowCount()));
}

// Only the ten best wanted (molvex-search --sort score --limit 10): the
// bound skips the rows that cannot be among them.
void BM_ScoreTenBest(benchmark::State& state) {
    const Workload& w = workload();
    const PatternScorer scorer = scorerFor(w);
    ScoreBatchOptions options;
    options.threads = static_cast<unsigned>(state.range(0));
    options.keepBest = 10;
    std::size_t scored = 0;
    bool knownFirst = false;
    for (auto _ : state) {
        const std::vector<double> scores =
            scoreRows(scorer, w.table.rowCount(), tableRowCounts(w.table), options);
        scored = 0; // rows whose pattern was computed (and matched at all)
        for (double s : scores)
            scored += s > 0 ? 1 : 0;
        knownFirst = rankByScore(scores).front() == w.knownRow;
    }
    state.counters["scored"] = static_cast<double>(scored);
    state.counters["known_first"] = knownFirst ? 1 : 0;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * w.table.rowCount()));
}

void BM_ScoreBoundOnly(benchmark::State& state) {
    const Workload& w = workload();
    const PatternScorer scorer = scorerFor(w);
    for (auto _ : state) {
        double sum = 0;
        for (std::size_t row = 0; row < w.table.rowCount(); ++row)
            sum += patternScoreBound(scorer, std::span(w.table.counts).subspan(row * 8, 8));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * w.table.rowCount()));
}

} // namespace

BENCHMARK(BM_ChemicalRules)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScoreBoundOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScoreTenBest)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScoreEveryRow)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
