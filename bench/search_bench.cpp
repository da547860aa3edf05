// Search speed on the workloads chemists meet. Run: build/bench/search_bench
#include "core/chemistry/catalogue.h"
#include "core/search/search.h"
#include "core/threads/worker_pool.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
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
        settings(800, preset.settings.tolerancePpm, preset.settings.charge,
                 preset.settings.maxDbe));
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

// A batch of 1000 masses between 300 and 1000 u (mt19937_64 from a fixed
// seed, rounded to 0.1 mDa, as a measured list would be).
std::vector<double> batchMasses() {
    std::mt19937_64 generator(20240611);
    std::vector<double> masses;
    for (int i = 0; i < 1000; ++i) {
        const double unit = static_cast<double>(generator() >> 11) * 0x1.0p-53;
        masses.push_back(std::round((300.0 + 700.0 * unit) * 1e4) / 1e4);
    }
    return masses;
}

// The PFAS Extended preset at its own settings over the batch, as
// molvex-search runs it: on one thread one mass after another, on all
// cores one search per thread. `shared`: one SearchBatch for all masses,
// made for the largest and sized for the searches of each thread;
// otherwise runSearch per mass, which builds its inner table every time.
// Counters: rows, and ms per mass (wall time over the batch's masses).
void runPfasBatch(benchmark::State& state, bool shared) {
    const unsigned threads = molvex::workerThreads(static_cast<unsigned>(state.range(0)));
    const molvex::Preset& preset = molvex::presetPfasExtended();
    const std::vector<ElementRow> rows = presetRows(preset);
    const SearchSettings base =
        settings(0, preset.settings.tolerancePpm, preset.settings.charge, preset.settings.maxDbe);
    const std::vector<double> masses = batchMasses();
    std::atomic<std::size_t> hits{0};
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        hits = 0;
        SearchSettings largest = base;
        largest.massMz = *std::max_element(masses.begin(), masses.end());
        const std::size_t each = (masses.size() + threads - 1) / threads;
        const molvex::SearchBatch batch(rows, largest, shared ? each : 1);
        molvex::runTasks(masses.size(), threads, [&](std::size_t i) {
            SearchSettings one = base;
            one.massMz = masses[i];
            const molvex::ResultTable table = shared
                                                  ? batch.search(one, {1, nullptr, {}})
                                                  : molvex::runSearch(rows, one, {1, nullptr, {}});
            hits += table.rowCount();
        });
    }
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - started;
    state.counters["rows"] = static_cast<double>(hits.load());
    state.counters["ms_per_mass"] = elapsed.count() / static_cast<double>(state.iterations()) /
                                    static_cast<double>(masses.size());
}

// Preparing the shared batch alone (its inner table), as the one-thread
// batch sizes it.
void BM_PfasBatch1000Prepare(benchmark::State& state) {
    const molvex::Preset& preset = molvex::presetPfasExtended();
    const std::vector<ElementRow> rows = presetRows(preset);
    const std::vector<double> masses = batchMasses();
    const SearchSettings largest =
        settings(*std::max_element(masses.begin(), masses.end()), preset.settings.tolerancePpm,
                 preset.settings.charge, preset.settings.maxDbe);
    for (auto _ : state) {
        const molvex::SearchBatch batch(rows, largest, masses.size());
        benchmark::DoNotOptimize(&batch);
    }
}

void BM_PfasBatch1000PerMass(benchmark::State& state) {
    runPfasBatch(state, false);
}
void BM_PfasBatch1000Shared(benchmark::State& state) {
    runPfasBatch(state, true);
}

} // namespace

BENCHMARK(BM_Chnops500)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PfasExtended800)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Eight1500)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Eight1500Automatic)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TwoThousandRows)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK(BM_PfasBatch1000Prepare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PfasBatch1000PerMass)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PfasBatch1000Shared)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
