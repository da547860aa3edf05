// The Results table at scale: filling a million rows, sorting them by a
// number column and by the Formula column (made from the counts as it is
// read), and the memory they cost against the numbers they hold.
// Run: QT_QPA_PLATFORM=offscreen build/bench/results_table_bench
#include "resources/molvex.h"
#include "ui/callbacks.h"
#include "ui/results.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kElements = 8;

// Resident memory of the process, in bytes.
double residentBytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024;
        }
        status.ignore(1 << 10, '\n');
    }
    return 0;
}

struct Columns {
    std::vector<std::vector<double>> numbers;
    std::vector<std::vector<int>> counts;
};

Columns randomColumns(std::size_t rows) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> error(-5, 5);
    std::uniform_int_distribution<int> count(0, 60);
    Columns c;
    c.numbers.assign(4, std::vector<double>(rows));
    c.counts.assign(kElements, std::vector<int>(rows));
    for (std::size_t r = 0; r < rows; ++r) {
        c.numbers[0][r] = 1500.0;
        c.numbers[1][r] = error(random);
        c.numbers[2][r] = count(random) / 2.0;
        c.numbers[3][r] = 1500.0 - c.numbers[1][r] * 0.0015;
        for (auto& column : c.counts)
            column[r] = count(random);
    }
    return c;
}

int loadResults(std::size_t rows, const Columns& c) {
    const int panel = LoadPanel(0, "molvex.uir", RESULTS);
    InsertTableColumns(panel, RESULTS_TABLE, -1, kElements, VAL_CELL_NUMERIC);
    for (int k = 0; k < kElements; ++k)
        SetTableColumnAttribute(panel, RESULTS_TABLE, 5 + k, ATTR_DATA_TYPE, VAL_INTEGER);
    std::vector<molvex::ElementRow> elements;
    for (const char* name : {"Carbon", "Hydrogen", "Nitrogen", "Oxygen", "Phosphorus", "Sulphur",
                             "Chlorine", "Bromine"})
        elements.push_back({name, 1, 1.0, 0, -1});
    static_assert(kElements == 8);
    addFormulaColumn(panel, elements, 1);
    InsertTableRows(panel, RESULTS_TABLE, -1, static_cast<int>(rows));
    for (int k = 0; k < 4; ++k)
        SetTableColumnValues(panel, RESULTS_TABLE, k + 1, 1, c.numbers[static_cast<std::size_t>(k)].data(), rows);
    for (int k = 0; k < kElements; ++k)
        SetTableColumnValues(panel, RESULTS_TABLE, k + 5, 1, c.counts[static_cast<std::size_t>(k)].data(), rows);
    return panel;
}

void BM_FillMillionRows(benchmark::State& state) {
    const auto rows = static_cast<std::size_t>(state.range(0));
    const Columns c = randomColumns(rows);
    double extra = 0;
    for (auto _ : state) {
        const double before = residentBytes();
        const int panel = loadResults(rows, c);
        DisplayPanel(panel);
        ProcessSystemEvents();
        state.PauseTiming();
        extra = residentBytes() - before;
        DiscardPanel(panel);
        ProcessSystemEvents();
        state.ResumeTiming();
    }
    // The numbers themselves: 4 doubles and 8 32-bit counts a row.
    const double numbers = static_cast<double>(rows) * (4 * sizeof(double) + kElements * sizeof(int));
    state.counters["memory_per_number_bytes"] = extra / numbers;
}

// Sorts by column `state.range(1)`: 2 is Error (ppm), 13 the Formula.
void BM_SortMillionRows(benchmark::State& state) {
    const auto rows = static_cast<std::size_t>(state.range(0));
    const int column = static_cast<int>(state.range(1));
    const Columns c = randomColumns(rows);
    const int panel = loadResults(rows, c);
    DisplayPanel(panel);
    int descending = 0;
    for (auto _ : state) {
        SortTableCells(panel, RESULTS_TABLE, MakeRect(1, 1, -1, -1), VAL_SORT_ROWS, column,
                       descending);
        ProcessSystemEvents();
        descending = !descending;
    }
    DiscardPanel(panel);
}

} // namespace

BENCHMARK(BM_FillMillionRows)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortMillionRows)->Args({1000000, 2})->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_SortMillionRows)->Args({1000000, 5 + kElements})->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (InitUserInterface(argc, argv) < 0)
        return 1;
    SetCallbackTable(programCallbacks());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
