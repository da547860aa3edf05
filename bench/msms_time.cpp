// Time a spectrum on one thread, in process: each spectrum query of a
// molvex-search command line (its --mgf/--msp/--mzml spectra, element rows
// and options) searched and ranked as the command line does, timed apart,
// without start-up, reading or writing. Prints the median, the 90th
// percentile and the slowest, in ms; with --each first, each spectrum's
// time a line instead (to merge runs of several element spaces); with
// --parallel, each spectrum ranked on every CPU as the desktop program's
// single search ranks it (the candidates' search stays on one thread). Run
// through bench/msms_batch.sh, or:
//
//   build/bench/msms_time [--each] [--parallel] --range "C H N O P S" --ppm 5 --sort score --mgf F
#include "cli/msms_plan.h"
#include "cli/options.h"
#include "cli/output.h"
#include "cli/plan.h"
#include "core/chemistry/adduct.h"
#include "core/ranking/candidate_ranking.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace molvex;

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    bool each = false, parallel = false;
    while (!arguments.empty() &&
           (arguments.front() == "--each" || arguments.front() == "--parallel")) {
        (arguments.front() == "--each" ? each : parallel) = true;
        arguments.erase(arguments.begin());
    }
    cli::Options options;
    const std::string error = cli::parseOptions(arguments, options);
    if (!error.empty()) {
        std::fprintf(stderr, "msms_time: %s\n", error.c_str());
        return 2;
    }
    cli::Plan plan;
    try {
        plan = cli::makePlan(options);
    } catch (const cli::BadInput& bad) {
        std::fprintf(stderr, "msms_time: %s\n", bad.failure.what.c_str());
        return 2;
    }
    if (!plan.spectra) {
        std::fprintf(stderr, "msms_time: name a spectrum file (--mgf, --msp, --mzml)\n");
        return 2;
    }
    const cli::SpectrumPlan& spectra = *plan.spectra;
    std::vector<double> ms;
    std::size_t candidatesSeen = 0;
    for (const cli::SpectrumQuery& query : spectra.queries) {
        const Spectrum& spectrum = spectra.spectra[query.spectrum];
        const auto start = std::chrono::steady_clock::now();
        SearchSettings settings = plan.settings;
        settings.massMz = spectrum.precursorMz;
        SearchOptions searchOptions{1, nullptr, {}};
        const ResultTable table =
            runAdductSearch(spectra.batches[query.batch], settings, *query.adduct, searchOptions);
        cli::RowSelection filters;
        filters.minDbe = plan.selection.minDbe;
        filters.rules = plan.selection.rules;
        filters.rulesCharge = 0;
        const std::vector<std::size_t> candidates = cli::selectRows(table, filters).rows;
        if (!candidates.empty()) {
            RankingQuery ranking = cli::rankingQueryOf(spectra, query, settings.tolerance());
            ranking.threads = parallel ? 0 : 1;
            candidatesSeen += rankCandidates(table, candidates, ranking).ranked.size();
        }
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    if (ms.empty()) {
        std::fprintf(stderr, "msms_time: no spectrum to search\n");
        return 2;
    }
    if (each) {
        for (double t : ms)
            std::printf("%.4f\n", t);
        return 0;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%zu spectra (%zu candidates): median %.2f ms, 90th percentile %.2f ms, "
                "slowest %.0f ms\n",
                ms.size(), candidatesSeen, ms[ms.size() / 2], ms[ms.size() * 9 / 10], ms.back());
    return 0;
}
