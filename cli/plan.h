// What one run of molvex-search does, made and checked from its options
// before any row is written: the element rows, the search settings and
// their tolerance, the queries (masses, each read as every ion asked for),
// the batches that search them, the output layout, which rows are written,
// and the measured peaks with their scorers. cli/execute.h runs it.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "cli/msms_plan.h"
#include "cli/options.h"
#include "cli/output.h"
#include "core/chemistry/chemical_rules.h"
#include "core/chemistry/ion_composition.h"
#include "core/model/element_row.h"
#include "core/model/failure.h"
#include "core/model/search_settings.h"
#include "core/ranking/pattern_score.h"
#include "core/search/search.h"

namespace molvex::cli {

/// Thrown for bad input while the plan is made (so before the first row);
/// main() turns it into the one-line message and exit status 2.
struct BadInput {
    Failure failure;
};

/// Measured peaks prepared for scoring against one ion of the rows: the
/// rows as they are at the search's charge (adduct none), or the ion an
/// adduct makes of them.
struct IonScorer {
    const Adduct* adduct = nullptr;
    IonComposition ion;
    PatternScorer scorer;
};

/// One search of the run and the rows it writes. Queries are written in
/// the plan's order. (A query read from a spectrum file will carry its
/// name and spectrum here, and its own scorers.)
struct Query {
    double mass = 0.0;              ///< the measured m/z
    const Adduct* adduct = nullptr; ///< the ion it is read as; none: the plain search at the charge
    std::size_t batch = 0;          ///< its batch in Plan::batches
    std::size_t input = 0;          ///< the query mass it comes from (0-based), for progress
    const IonScorer* pattern = nullptr; ///< its measured peaks against its ion; none: not scored
};

struct Plan {
    Plan() = default;
    Plan(Plan&&) = default;
    Plan& operator=(Plan&&) = default;
    Plan(const Plan&) = delete; // the queries point into it
    Plan& operator=(const Plan&) = delete;

    // What is searched.
    std::vector<ElementRow> rows;     ///< element rows in table order
    SearchSettings settings;          ///< of every query, but for its mass (and its ion's)
    std::vector<SearchBatch> batches; ///< one for the plain search, or one per adduct
    std::vector<Query> queries;       ///< per mass, then per adduct in option order
    /// A search whose window is too wide for the closed form to find every
    /// row (see --complete): main() warns once.
    bool mayMissRows = false;
    std::size_t inputCount = 0; ///< query masses (progress counts them)
    std::size_t queriesPerInput = 1;

    // How it runs.
    unsigned threads = 1;
    bool searchPerThread = false; ///< a batch of one search per thread, else one at a time on all
    std::size_t maxRows = 0;      ///< rows a search may hold; 0: the search's default budget
    bool progress = false;        ///< --progress: reported even when standard error is no terminal

    // What is written.
    OutputLayout layout;
    bool header = true;
    RowSelection selection; ///< the rows of every query, but for their scores
    bool sortByScore = false;
    std::unique_ptr<const ChemicalRules> rules; ///< --rules: selection.rules points here
    std::vector<IonScorer> ionScorers;          ///< the queries' pattern scorers

    /// A run on spectra: their queries instead of `queries` (null: none).
    std::unique_ptr<const SpectrumPlan> spectra;

    /// The settings of the search of `query`.
    SearchSettings settingsOf(const Query& query) const;
    /// What the rows of `query` share besides their numbers.
    RowContext rowContext(const Query& query) const;
    /// The rows of `query` to write: with measured peaks, scored against its
    /// ion on `scoreThreads` threads.
    RowSelection selectionFor(const Query& query, unsigned scoreThreads) const;
    /// True when `query`, writing the rows `chosen`, writes every row in
    /// the Results table's order, so that they can be written as found.
    static bool streams(const Query& query, const RowSelection& chosen) {
        return query.adduct == nullptr && chosen.everyRowInOrder();
    }
};

/// Reads every input the options name (element files, mass lists, peaks)
/// and checks the searches. Throws BadInput.
Plan makePlan(const Options& options);

} // namespace molvex::cli
