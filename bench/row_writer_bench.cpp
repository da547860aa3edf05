// molvex-search's row formatting alone, on one thread: the rows of the
// eight-element search at 1500 u (447,508 rows) as CSV, with RowWriter and
// with plain snprintf calls as the program once did.
// Run: build/bench/row_writer_bench
#include "cli/output.h"
#include "cli/row_writer.h"
#include "core/chemistry/element_range.h"
#include "core/search/search.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace molvex;

struct Workload {
    std::vector<ElementRow> rows;
    ResultTable table;
    cli::OutputLayout layout;
};

const Workload& eight1500(bool formula) {
    static Workload plain, withFormula;
    Workload& w = formula ? withFormula : plain;
    if (w.rows.empty()) {
        parseElementRange("C0-125 H0-250 N0-20 O0-40 P0-6 S0-6 Cl0-6 Br0-4", w.rows);
        SearchSettings s;
        s.massMz = 1500;
        s.tolerancePpm = 5;
        s.maxDbe = 1e9;
        s.showAll = true;
        w.table = runSearch(w.rows, s, {0, nullptr, {}});
        cli::Options options;
        options.formulaColumn = formula;
        w.layout = cli::makeOutputLayout(options, w.rows);
    }
    return w;
}

void rowWriter(benchmark::State& state) {
    const Workload& w = eight1500(state.range(0) != 0);
    cli::RowWriter writer(w.layout, {nullptr, 0});
    cli::TextBuffer text;
    for (auto _ : state) {
        text.clear();
        writer.appendRange(w.table, 0, w.table.rowCount(), text);
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["ns/row"] = benchmark::Counter(static_cast<double>(w.table.rowCount()),
                                                  benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(rowWriter)->Arg(0)->Arg(1)->ArgName("formula")->Unit(benchmark::kMillisecond);

void snprintfRows(benchmark::State& state) {
    const Workload& w = eight1500(false);
    std::string text;
    for (auto _ : state) {
        text.clear();
        char field[400];
        for (std::size_t r = 0; r < w.table.rowCount(); ++r) {
            text.append(field,
                        static_cast<std::size_t>(std::snprintf(
                            field, sizeof field, "%.6f,%.5f,%.2f,%.6f", w.table.measuredMass(r),
                            w.table.errorPpm(r), w.table.dbe(r), w.table.formulaMass(r))));
            for (int k = 0; k < w.table.elementCount; ++k)
                text.append(field, static_cast<std::size_t>(std::snprintf(
                                       field, sizeof field, ",%d", w.table.count(r, k))));
            text += '\n';
        }
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["ns/row"] = benchmark::Counter(static_cast<double>(w.table.rowCount()),
                                                  benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
}
BENCHMARK(snprintfRows)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
