// Search speed on the workloads chemists meet. Run: build/bench/search_bench
#include "core/catalogue.h"
#include "core/search.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using molvex::ElementRow;
using molvex::SearchSettings;

ElementRow element(const char* symbol, int min, int max) {
    if (const molvex::PeriodicEntry* entry = molvex::findCatalogueElement(symbol))
        return {entry->name, entry->valence, entry->exactMassU, min, max};
    return {};
}

std::vector<ElementRow> presetRows(const molvex::Preset& preset) {
    std::vector<ElementRow> rows;
    for (const molvex::PresetEntry& entry : preset.entries)
        rows.push_back({entry.name, entry.valence, entry.exactMassU, entry.min, entry.max});
    return rows;
}

SearchSettings settings(double mass, double ppm, int charge = 0, double maxDbe = 100) {
    SearchSettings s;
    s.massMz = mass;
    s.tolerancePpm = ppm;
    s.charge = charge;
    s.maxDbe = maxDbe;
    return s;
}

void run(benchmark::State& state, const std::vector<ElementRow>& rows, const SearchSettings& s) {
    const auto threads = static_cast<unsigned>(state.range(0));
    std::size_t hits = 0;
    for (auto _ : state) {
        const molvex::ResultTable table = molvex::runSearch(rows, s, {threads, nullptr, {}});
        hits = table.rowCount();
        benchmark::DoNotOptimize(table.numbers.data());
    }
    state.counters["rows"] = static_cast<double>(hits);
}

// CHNOPS at m/z 500, 5 ppm, neutral, automatic maxima.
void BM_Chnops500(benchmark::State& state) {
    run(state,
        {element("C", 0, -1), element("H", 0, -1), element("N", 0, -1), element("O", 0, -1),
         element("P", 0, -1), element("S", 0, -1)},
        settings(500, 5));
}

// The PFAS Extended preset at m/z 800 with its own settings.
void BM_PfasExtended800(benchmark::State& state) {
    const molvex::Preset& preset = molvex::presetPfasExtended();
    run(state, presetRows(preset),
        settings(800, preset.settings.tolerancePpm, preset.settings.charge, preset.settings.maxDbe));
}

// Eight elements at m/z 1500, 5 ppm, fixed maxima.
void BM_Eight1500(benchmark::State& state) {
    run(state,
        {element("C", 0, 125), element("H", 0, 250), element("N", 0, 20), element("O", 0, 40),
         element("P", 0, 6), element("S", 0, 6), element("Cl", 0, 6), element("Br", 0, 4)},
        settings(1500, 5));
}

// Eight elements at m/z 1500 with every maximum automatic, as a user meets
// them with the defaults.
void BM_Eight1500Automatic(benchmark::State& state) {
    run(state,
        {element("C", 0, -1), element("H", 0, -1), element("N", 0, -1), element("O", 0, -1),
         element("P", 0, -1), element("S", 0, -1), element("Cl", 0, -1), element("Br", 0, -1)},
        settings(1500, 5));
}

// Two thousand distinct heavy rows beside C and H at m/z 1000 (a table read
// from a file, as a fuzzer writes one): the inner table spans most of the
// levels, and building it must not grow with the cube of the row count.
void BM_TwoThousandRows(benchmark::State& state) {
    std::vector<ElementRow> rows = {element("C", 0, -1), element("H", 0, -1)};
    for (int i = 0; i < 2000; ++i)
        rows.push_back({"X" + std::to_string(i), 2, 600.0 + 0.3 * i, 0, -1});
    run(state, rows, settings(1000, 5));
}

} // namespace

BENCHMARK(BM_Chnops500)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PfasExtended800)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Eight1500)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Eight1500Automatic)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TwoThousandRows)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
