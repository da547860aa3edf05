// The candidates of one query ranked by every piece of evidence it holds:
// its MS/MS spectrum, its isotope pattern when known, the precursor's mass
// error and the chemical prior (combined_score.h). The search lists the
// candidates; this reads them.
#pragma once

#include <atomic>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "core/chemistry/adduct.h"
#include "core/chemistry/column_element.h"
#include "core/chemistry/ion_composition.h"
#include "core/model/peak.h"
#include "core/model/tolerance.h"
#include "core/ranking/combined_score.h"
#include "core/ranking/formula_prior.h"
#include "core/ranking/fragment_annotation.h"
#include "core/ranking/pattern_score.h"
#include "core/search/search.h"

namespace molvex {

/// What one query's candidates are ranked against.
struct RankingQuery {
    /// The molecule's columns (element-table order) and names.
    std::span<const ColumnElement> columns;
    std::span<const std::string> names;
    /// The ion each candidate stands for: an adduct's ion of the molecule,
    /// or (adduct none) the rows themselves at `charge`.
    const Adduct* adduct = nullptr;
    int charge = 0;
    double precursorMz = 0.0;
    Tolerance window;            ///< the precursor's search window
    std::span<const Peak> peaks; ///< fragment peaks (any order)
    FragmentOptions fragments;
    /// Measured isotope peaks of the precursor (the MS1 envelope,
    /// monoisotopic first), scored as the Pattern Score at the precursor's
    /// window; empty: none.
    std::span<const Peak> envelope;
    /// Threads one query is ranked on (0: every usable CPU). One where
    /// queries already run side by side (molvex-search, Search All
    /// Spectra); the desktop program's single search takes them all. The
    /// ranking is the same on any number.
    unsigned threads = 1;
    /// Set (by another thread) to stop: rankCandidates then returns
    /// between its steps with no candidate ranked. Null: runs to its end.
    const std::atomic<bool>* cancel = nullptr;
    /// Set to the share of the ranking done, 0 to 100, as it goes (for a
    /// progress bar on another thread). Null: not reported.
    std::atomic<int>* percent = nullptr;
};

/// The most candidates of one query whose fragments are annotated: those
/// with the best prior and precursor error. Beyond them (a query of more
/// than 100,000 candidates, say thyroxine as [M-H]- among ten elements at
/// 5 ppm) the MS/MS evidence of each would cost more than its share of a
/// batch; the others are ranked after them by prior and error alone.
inline constexpr std::size_t MOST_ANNOTATED_CANDIDATES = 5000;

struct RankedCandidate {
    std::size_t row = 0; ///< in the candidates' table
    CandidateEvidence evidence;
    ScoreTerms terms;
    double patternScore = 0.0; ///< 0 to 100 (0 without a pattern)
    double score = 0.0;        ///< terms.total()
    double probability = 0.0;
    bool annotated = true; ///< false: beyond MOST_ANNOTATED_CANDIDATES, no MS/MS evidence read
};

struct RankingResult {
    SpectrumAnnotation annotation; ///< the spectrum decomposed for these candidates
    IonComposition ion;
    bool patternScored = false; ///< an envelope was given and could be scored
    /// Every candidate of `rows`, best first (ties keep the rows' order).
    std::vector<RankedCandidate> ranked;
};

/// Ranks the rows `rows` of `table` (the query's candidates, molecules in
/// the query's columns). Probabilities are over all of them.
RankingResult rankCandidates(const ResultTable& table, std::span<const std::size_t> rows,
                             const RankingQuery& query);

/// The ion counts of candidate `row` (molecule counts through the ion).
void candidateIonCounts(const RankingResult& result, const ResultTable& table, std::size_t row,
                        std::vector<std::int32_t>& ion);

/// What explains one peak of the spectrum as given, for one candidate.
struct PeakAnswer {
    bool counted = false;   ///< one of the peaks that count (not noise, isotope, above)
    bool precursor = false; ///< explained as the precursor ion itself
    std::string formula;    ///< the explaining ion formula ("[C7H7O]+"); empty: none
    double errorPpm = 0.0;  ///< (measured - formula m/z) / measured x 10^6, when explained
};

/// Per peak of the spectrum as `rankCandidates` was given it (`peakCount`
/// of them, in that order), what explains it for candidate `row` of `table`
/// (one of the ranked rows).
std::vector<PeakAnswer> explainPeaks(const RankingResult& result, const ResultTable& table,
                                     std::size_t row, std::size_t peakCount);

} // namespace molvex
