// How well the theoretical isotope pattern of a row matches measured peaks:
// a score from 0 to 100.
//
// Measured peaks (m_i, I_i), i = 0 .. n-1: the monoisotopic peak first
// (m_0), the others above it. The theoretical pattern is the row's ion's
// (isotope_pattern.h), resolved at the tolerance window of the search.
//
// 1. Matching. Each theoretical peak goes to the measured peak nearest in
//    m/z, when that lies within half an isotope spacing (0.5 / |z|, 0.5 u
//    for a neutral); t_i is the intensity gathered by measured peak i and
//    mu_i its intensity-weighted m/z. So one measured peak that an
//    instrument did not resolve gathers all its fine structure, and
//    resolved fine structure goes to its own peaks. Theoretical peaks
//    beyond the measured ones are left out: only the first peaks are given.
//    Without a theoretical peak at the monoisotopic peak the score is 0.
// 2. Intensities, relative to the largest compared peak of each pattern:
//    r_i = I_i / max I, s_i = t_i / max t. Their agreement is judged
//    against the intensity accuracy of an instrument, sigma_i = 0.10 r_i +
//    0.01 (10 % of the peak plus 1 % of the largest peak, the floor that
//    noise sets for small peaks):  d_i = (s_i - r_i) / sigma_i.
// 3. m/z, against the search's tolerance window w_i (its half-width at
//    m_i) widened for small peaks by 1 / sqrt(r_i), since the m/z of a
//    centroid is known the less precisely the fewer ions it holds: the
//    monoisotopic peak by its own error, e_0 = sqrt(r_0) (m_0 - mu_0) / w_0;
//    every other peak by its distance from the monoisotopic peak, e_i =
//    sqrt(r_i) ((m_i - m_0) - (mu_i - mu_0)) / w_i, because a calibration
//    error moves all peaks alike while the spacings tell the elements apart
//    (37Cl, 34S and 13C2 lie milli-u apart at M+2). A peak with no
//    theoretical counterpart has only its intensity term.
// 4. score = 100 * exp(-(sum d_i^2 + sum e_i^2) / (2 n)); a score below
//    0.01 is 0: such a pattern does not match at all, and the order of
//    such scores would mean nothing.
//
// So 100 is a perfect match; one standard error in every term gives
// 100 * exp(-1) = 37; a row missing a measured peak of 30 % scores near 0.
// The mean over the peaks keeps scores of patterns with different numbers
// of peaks comparable. The form is that of a Gaussian likelihood, which is
// how the field scores isotope patterns (intensity and mass deviations
// against the instrument's accuracy), kept on a 0 to 100 scale.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/chemistry/column_element.h"
#include "core/chemistry/isotope_pattern.h"
#include "core/search/row_counts.h"

namespace molvex {

inline constexpr double INTENSITY_RELATIVE_ERROR = 0.10; ///< of the peak's relative intensity
inline constexpr double INTENSITY_FLOOR_ERROR = 0.01;    ///< of the largest peak
inline constexpr double PATTERN_SCORE_FLOOR = 0.01;      ///< scores below it are 0

/// Reads measured peaks, one "m/z intensity" per line (blank, tab, comma or
/// semicolon between the two), the monoisotopic peak first. Blank lines and
/// lines starting with '#' are skipped. Returns "" and the peaks sorted by
/// m/z, or a one-sentence message naming the line and the problem
/// (peaks untouched).
std::string parseMeasuredPeaks(std::string_view text, std::vector<IsotopePeak>& peaks);

/// Why these peaks cannot be scored against ("" when they can): none, an
/// m/z or intensity that is no finite number, an m/z of 0 or below, a
/// negative intensity, a monoisotopic intensity of 0, a peak below the
/// first (monoisotopic) one, the same m/z twice. Peaks in the order given.
std::string checkMeasuredPeaks(std::span<const IsotopePeak> peaks);

/// The search's tolerance window: half-width max(m * ppm / 10^6, mDa / 1000) u.
struct ScoreTolerance {
    double ppm = 0.0;
    double mda = 0.0;
};

/// Everything one set of measured peaks needs for scoring many rows.
struct PatternScorer {
    IsotopeModel model;
    int charge = 0;
    PatternOptions pattern;
    std::vector<IsotopePeak> measured; ///< ascending m/z, monoisotopic first
    std::vector<double> relative;      ///< r_i
    std::vector<double> sigma;         ///< sigma_i
    std::vector<double> window;        ///< w_i, u
    std::vector<double> mzWeight;      ///< sqrt(r_i)
    double assignRadius = 0.5;         ///< 0.5 / |z|

    // The cheap upper bound (patternScoreBound): nominal cluster of each
    // measured peak, and per column the series of the log of its
    // abundance polynomial and how far its isotopes stray from whole
    // neutron steps.
    bool boundUsable = false;
    std::vector<int> cluster; ///< k_i: measured peak i lies k_i / |z| above m_0
    int maxCluster = 0;
    std::vector<double> logSeries;     ///< column c: coefficients 1..maxCluster at c * maxCluster
    std::vector<double> logLightest;   ///< log abundance of the lightest isotope, per column
    std::vector<double> lightestMassU; ///< mass of the lightest isotope, per column
    std::vector<double> defectPerNeutron; ///< per column, u
};

/// Prepares scoring. `columns` are the columns of the counts to be scored
/// (with extra columns for adduct atoms if the caller has them); `peaks`
/// must pass checkMeasuredPeaks. Returns "" or why it cannot score (a
/// tolerance of 0 or below).
std::string preparePatternScorer(std::span<const ColumnElement> columns,
                                 std::vector<IsotopePeak> peaks, int charge,
                                 ScoreTolerance tolerance, PatternScorer& scorer);

/// What the score is made of, for one row (display and tests).
struct PatternMatch {
    double score = 0.0;
    std::vector<double> theoreticalRelative; ///< s_i (0 where nothing matched)
    std::vector<double> theoreticalMz;       ///< mu_i (NaN where nothing matched)
};

PatternMatch matchPattern(const PatternScorer& scorer, std::span<const std::int32_t> counts);
double patternScore(const PatternScorer& scorer, std::span<const std::int32_t> counts);

/// An upper bound of patternScore() that costs a few hundred floating-point
/// operations instead of an isotope pattern: the intensity of each nominal
/// cluster follows exactly from the isotope abundances (the coefficients of
/// the product of the columns' abundance polynomials, taken through their
/// logarithms), the pattern covers all but 1 - coverage of the molecules, and
/// the monoisotopic m/z is the sum of the lightest isotopes. +infinity where
/// it does not apply (measured peaks that are not whole isotope spacings
/// apart, an element whose lightest isotope is not the one measured, ...).
double patternScoreBound(const PatternScorer& scorer, std::span<const std::int32_t> counts);

struct ScoreBatchOptions {
    unsigned threads = 0; ///< 0: all cores
    /// 0: score every row. N > 0: only the N best rows are wanted; a row
    /// whose bound shows it cannot be among them is not scored (NaN). The
    /// N best, and their order, are the same as with every row scored.
    std::size_t keepBest = 0;
    const std::atomic<bool>* cancel = nullptr; ///< set to stop (the scores are then partial)
    std::function<void(double)> progress;      ///< fraction done, on the calling thread
};

/// Scores of rows 0 .. rowCount-1 on all cores (NaN for rows left out).
std::vector<double> scoreRows(const PatternScorer& scorer, std::size_t rowCount,
                              const RowCountsFunction& rowCounts,
                              const ScoreBatchOptions& options = {});

/// Row indices by score, best first; equal scores (and rows not scored,
/// last) keep their order.
std::vector<std::size_t> rankByScore(std::span<const double> scores);

} // namespace molvex
