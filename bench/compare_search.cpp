// Side-by-side comparison harness: our search on the workloads that
// bench/compare.sh also gives to the peer tools.
//
//   compare_search [--workloads FILE] [--dump DIR] [--runs N] [--warmup N]
//                  [--only NAME]
//
// --workloads writes the workload definitions (element symbols, exact masses
// in u, valences, count limits with every automatic maximum already applied,
// the masses and the tolerance in ppm) so that every tool searches exactly
// the same space. --dump writes the compositions found, one per line, for
// comparing the sets. Timing: every search is run --warmup times, then
// --runs times (both more often for short searches, see measure()), and the
// median wall time of the timed runs is printed, once on one thread and once
// on all cores, as lines of the form
//
//   result <workload> <tool> <compositions> <median ms> <runs>
#include "core/chemistry/catalogue.h"
#include "core/search/search.h"
#include "core/threads/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using molvex::ElementRow;
using molvex::SearchSettings;

/// One element of a workload, with the symbol the peer tools know it by
/// ("C", or "13C" for an isotope other than the element's lightest).
struct WorkloadElement {
    std::string symbol;
    ElementRow row;
};

struct Workload {
    std::string name;
    std::string description;
    std::vector<WorkloadElement> elements;
    std::vector<double> massesU; ///< neutral masses to search, u
    double tolerancePpm = 5.0;
    /// The defaults workload: maximum DBE 100 and both switches off. All
    /// others count every composition in the window.
    bool dbeRules = false;
};

constexpr double kNoDbeLimit = 1e9;
constexpr int kMaxRuns = 1000;
constexpr std::chrono::milliseconds kWarmupTime{1000};
constexpr std::chrono::milliseconds kTimedTime{500};
constexpr double kDefaultsMaxDbe = 100.0;
constexpr std::uint64_t kBatchSeed = 20240611;
constexpr int kBatchSize = 1000;
constexpr double kBatchLowU = 200.0;
constexpr double kBatchHighU = 900.0;

WorkloadElement element(const char* symbol, int min, int max) {
    const molvex::PeriodicEntry* entry = molvex::findCatalogueElement(symbol);
    if (entry == nullptr) {
        std::fprintf(stderr, "compare_search: no element %s in the catalogue\n", symbol);
        std::exit(2);
    }
    return {entry->symbol, {entry->name, entry->valence, entry->exactMassU, min, max}};
}

/// The symbol of a preset row, found by its exact mass among the periodic
/// table and the common isotopes (preset names such as "Iodide" are not
/// element names).
std::string symbolOfMass(double exactMassU) {
    for (const molvex::PeriodicEntry& entry : molvex::periodicEntries())
        if (entry.exactMassU == exactMassU)
            return entry.symbol;
    for (const molvex::CommonIsotope& isotope : molvex::commonIsotopes())
        if (isotope.exactMassU == exactMassU)
            return isotope.label;
    std::fprintf(stderr, "compare_search: no symbol for exact mass %.17g u\n", exactMassU);
    std::exit(2);
}

/// Replaces every automatic maximum by the value the search would use, so
/// that the peers get the same explicit ranges.
void applyAutomaticMaxima(Workload& workload) {
    const double massU = *std::max_element(workload.massesU.begin(), workload.massesU.end());
    for (WorkloadElement& e : workload.elements)
        if (e.row.max < 0)
            e.row.max = molvex::automaticMaximum(massU, workload.tolerancePpm, 0, e.row.exactMassU);
}

std::vector<WorkloadElement> chnops() {
    return {element("C", 0, 75), element("H", 0, 150), element("N", 0, 10),
            element("O", 0, 20), element("P", 0, 3),   element("S", 0, 3)};
}

/// 1000 masses between 200 and 900 u, from a fixed seed, rounded to 0.1 mDa
/// as a measured list would be. The generator's output is fixed by the
/// standard, and the mapping to the range is done here, so the list is the
/// same with any library.
std::vector<double> batchMasses() {
    std::mt19937_64 generator(kBatchSeed);
    std::vector<double> masses;
    masses.reserve(kBatchSize);
    for (int i = 0; i < kBatchSize; ++i) {
        const double unit = static_cast<double>(generator() >> 11) * 0x1.0p-53;
        const double massU = kBatchLowU + (kBatchHighU - kBatchLowU) * unit;
        masses.push_back(std::round(massU * 1e4) / 1e4);
    }
    return masses;
}

std::vector<Workload> workloads() {
    std::vector<Workload> list;

    list.push_back({"chnops500", "CHNOPS at 500 u, 5 ppm", chnops(), {500.0}, 5.0, false});

    Workload pfas{"pfas800", "PFAS Extended elements at 800 u, 2 ppm", {}, {800.0}, 2.0, false};
    for (const molvex::PresetEntry& entry : molvex::presetPfasExtended().entries)
        pfas.elements.push_back(
            {symbolOfMass(entry.exactMassU),
             {entry.name, entry.valence, entry.exactMassU, entry.min, entry.max}});
    list.push_back(pfas);

    list.push_back(
        {"eight1500",
         "C H N O P S Cl Br at 1500 u, 5 ppm",
         {element("C", 0, 125), element("H", 0, 250), element("N", 0, 20), element("O", 0, 40),
          element("P", 0, 6), element("S", 0, 6), element("Cl", 0, 6), element("Br", 0, 4)},
         {1500.0},
         5.0,
         false});

    list.push_back(
        {"batch1000", "1000 masses 200-900 u, CHNOPS, 3 ppm", chnops(), batchMasses(), 3.0, false});

    list.push_back(
        {"defaults1500",
         "C H N O P S Cl Br automatic at 1500 u, 5 ppm, DBE 0-100 whole",
         {element("C", 0, -1), element("H", 0, -1), element("N", 0, -1), element("O", 0, -1),
          element("P", 0, -1), element("S", 0, -1), element("Cl", 0, -1), element("Br", 0, -1)},
         {1500.0},
         5.0,
         true});

    for (Workload& w : list)
        applyAutomaticMaxima(w);
    return list;
}

SearchSettings settingsFor(const Workload& w, double massU) {
    SearchSettings s;
    s.massMz = massU;
    s.tolerancePpm = w.tolerancePpm;
    s.charge = 0;
    if (w.dbeRules) {
        s.maxDbe = kDefaultsMaxDbe;
        s.allowRadicals = false;
        s.showAll = false;
    } else {
        s.maxDbe = kNoDbeLimit;
        s.allowRadicals = false;
        s.showAll = true;
    }
    return s;
}

std::vector<ElementRow> rowsOf(const Workload& w) {
    std::vector<ElementRow> rows;
    for (const WorkloadElement& e : w.elements)
        rows.push_back(e.row);
    return rows;
}

/// The shortest text that reads back as exactly `value`.
std::string exact(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

/// The workload file read by the peer harnesses: plain lines of
/// whitespace-separated fields, doubles written so that they read back
/// exactly.
///   workload <name> <tolerance ppm> <dbe: none | whole-0-100> <description...>
///   element <symbol> <exact mass u> <valence> <min> <max>
///   mass <m u> <window low u> <window high u>     (low/high = m -+ m*ppm/1e6)
///   end
void writeWorkloads(const std::vector<Workload>& list, const std::string& path) {
    std::ofstream out(path);
    for (const Workload& w : list) {
        out << "workload " << w.name << ' ' << exact(w.tolerancePpm) << ' '
            << (w.dbeRules ? "whole-0-100" : "none") << ' ' << w.description << '\n';
        for (const WorkloadElement& e : w.elements)
            out << "element " << e.symbol << ' ' << exact(e.row.exactMassU) << ' ' << e.row.valence
                << ' ' << e.row.min << ' ' << e.row.max << '\n';
        for (double m : w.massesU) {
            const double tolU = m * w.tolerancePpm / molvex::PPM_SCALE;
            out << "mass " << exact(m) << ' ' << exact(m - tolU) << ' ' << exact(m + tolU) << '\n';
        }
        out << "end\n";
    }
    if (!out) {
        std::fprintf(stderr, "compare_search: cannot write %s\n", path.c_str());
        std::exit(2);
    }
}

/// Writes every composition as "<mass index> <count> <count> ...", counts in
/// workload element order, lines sorted, so that the files of two tools can
/// be compared with cmp.
void dumpCompositions(const Workload& w, const std::string& directory) {
    const std::vector<ElementRow> rows = rowsOf(w);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < w.massesU.size(); ++i) {
        const molvex::ResultTable table =
            molvex::runSearch(rows, settingsFor(w, w.massesU[i]), {0, nullptr, {}});
        for (std::size_t r = 0; r < table.rowCount(); ++r) {
            std::string line = std::to_string(i);
            for (int k = 0; k < table.elementCount; ++k)
                line += ' ' + std::to_string(table.count(r, k));
            lines.push_back(std::move(line));
        }
    }
    std::sort(lines.begin(), lines.end());
    std::ofstream out(directory + "/molvex-" + w.name + ".txt");
    for (const std::string& line : lines)
        out << line << '\n';
}

/// One pass over the workload's masses; returns the number of compositions.
/// Several masses are searched as molvex-search searches a mass list: one
/// SearchBatch made for the largest (the rows sorted and the inner table
/// built once), then on one thread one search after another, on more one
/// search per thread.
std::size_t searchAll(const Workload& w, const std::vector<ElementRow>& rows, unsigned threads) {
    if (w.massesU.size() == 1)
        return molvex::runSearch(rows, settingsFor(w, w.massesU[0]), {threads, nullptr, {}})
            .rowCount();
    const unsigned used = molvex::workerThreads(threads);
    const double largest = *std::max_element(w.massesU.begin(), w.massesU.end());
    const molvex::SearchBatch batch(rows, settingsFor(w, largest),
                                    (w.massesU.size() + used - 1) / used);
    std::atomic<std::size_t> found{0};
    molvex::runTasks(w.massesU.size(), used, [&](std::size_t i) {
        found += batch.search(settingsFor(w, w.massesU[i]), {1, nullptr, {}}).rowCount();
    });
    return found;
}

void measure(const Workload& w, const char* tool, unsigned threads, int warmup, int runs) {
    using Clock = std::chrono::steady_clock;
    const std::vector<ElementRow> rows = rowsOf(w);
    std::size_t found = 0;
    // Warm up for at least `warmup` runs and about a second, then time at
    // least `runs` runs and half a second, so that short searches get a
    // steady median too. The peer harnesses do the same.
    const auto warmupStart = Clock::now();
    for (int i = 0; i < kMaxRuns && (i < warmup || Clock::now() - warmupStart < kWarmupTime); ++i)
        found = searchAll(w, rows, threads);
    std::vector<double> ms;
    const auto timedStart = Clock::now();
    while (ms.size() < static_cast<std::size_t>(kMaxRuns) &&
           (ms.size() < static_cast<std::size_t>(runs) || Clock::now() - timedStart < kTimedTime)) {
        const auto start = Clock::now();
        found = searchAll(w, rows, threads);
        const auto stop = Clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
    }
    std::sort(ms.begin(), ms.end());
    const std::size_t n = ms.size();
    const double median = n % 2 == 1 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2.0;
    std::printf("result %s %s %zu %.3f %zu\n", w.name.c_str(), tool, found, median, n);
    std::fflush(stdout);
}

int intArgument(const char* text, const char* option) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > 1000000) {
        std::fprintf(stderr, "compare_search: %s needs a whole number, not \"%s\"\n", option, text);
        std::exit(2);
    }
    return static_cast<int>(value);
}

} // namespace

int main(int argc, char** argv) {
    std::string workloadFile, dumpDirectory, only;
    int runs = 7, warmup = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "compare_search: %s needs a value\n", option.c_str());
            return 2;
        }
        const char* value = argv[++i];
        if (option == "--workloads")
            workloadFile = value;
        else if (option == "--dump")
            dumpDirectory = value;
        else if (option == "--runs")
            runs = std::max(1, intArgument(value, "--runs"));
        else if (option == "--warmup")
            warmup = intArgument(value, "--warmup");
        else if (option == "--only")
            only = value;
        else {
            std::fprintf(stderr, "compare_search: unknown option %s\n", option.c_str());
            return 2;
        }
    }

    const std::vector<Workload> list = workloads();
    if (!workloadFile.empty()) {
        writeWorkloads(list, workloadFile);
        return 0;
    }
    std::printf("info molvex cores %u\n", std::thread::hardware_concurrency());
    for (const Workload& w : list) {
        if (!only.empty() && w.name != only)
            continue;
        if (!dumpDirectory.empty()) {
            dumpCompositions(w, dumpDirectory);
            continue;
        }
        measure(w, "molvex-1t", 1, warmup, runs);
        measure(w, "molvex-all", 0, warmup, runs);
    }
    return 0;
}
